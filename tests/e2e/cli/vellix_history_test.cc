// vellix log, restore, trash, undo and forget as a user runs them in a fresh home: every change
// of a note through add, add --replace, edit and rm stays in its history, and can be brought back.
#include <gtest/gtest.h>

#include <string>

#include "command_case.h"
#include "command_runner.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class VellixHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(home_.Run({"sets"}).status, kSuccess); }
  std::string Show(const char* ref) const { return home_.Run({"show", "MYN", ref}).out; }
  // The kinds and first lines of the note's versions, "replaced two | made one".
  std::string Log(const char* ref) const {
    std::string story;
    const CommandResult log = home_.Run({"log", "MYN", ref});
    std::size_t at = 0;
    while (at < log.out.size()) {
      const std::size_t end = log.out.find('\n', at);
      const std::string line = log.out.substr(at, end - at);
      // "1  2026-12-31 19:50 UTC  replaced  two": the fields after the time
      const std::size_t utc = line.find("UTC  ");
      story += (story.empty() ? "" : " | ") + line.substr(utc == std::string::npos ? 0 : utc + 5);
      at = end + 1;
    }
    return story;
  }

  VellixTestHome home_;
};

TEST_F(VellixHistoryTest, EveryChangeIsKeptAndCanBeBroughtBack) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "one"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "--replace", "MYN", "Gen 1:1", "two"}).status, kSuccess);
  RunOptions editing;
  editing.environment = {"EDITOR=" +
                         WriteEditor(home_, "editor.sh", "printf 'three\\nmore\\n' > \"$last\"\n")};
  const CommandResult edited = home_.Run({"edit", "MYN", "Gen 1:1"}, editing);
  ASSERT_EQ(edited.status, kSuccess) << edited.err;
  EXPECT_TRUE(Holds(edited.out, "the old text is kept (vellix log MYN 'Genesis 1:1')"));
  EXPECT_EQ(Log("Gen 1:1"), "replaced  three | replaced  two | made  one");
  const CommandResult dated = home_.Run({"show", "--long", "MYN", "Gen 1:1"});
  EXPECT_TRUE(Holds(dated.out, "Genesis 1:1 in MYN, made 20")) << dated.out;
  EXPECT_TRUE(Holds(dated.out, " UTC\nthree\nmore\n")) << dated.out;
  const CommandResult full = home_.Run({"log", "--full", "MYN", "Gen 1:1"});
  EXPECT_TRUE(Holds(full.out, "replaced\nthree\nmore\n")) << full.out;
  const CommandResult json = home_.Run({"log", "--json", "MYN", "Gen 1:1"});
  EXPECT_TRUE(Holds(json.out, R"({"number":3,"time":")")) << json.out;
  EXPECT_TRUE(Holds(json.out, R"("kind":"made","text":"one"})")) << json.out;

  // rm shows what it removed; the note waits in the trash.
  ASSERT_EQ(home_.Run({"add", "MYN", "Ps 23:1-3", "shepherd"}).status, kSuccess);
  const CommandResult removed = home_.Run({"rm", "MYN", "Ps 23:1-3"});
  ASSERT_EQ(removed.status, kSuccess) << removed.err;
  EXPECT_TRUE(Holds(removed.out, "It held:\nshepherd\nvellix restore MYN 'Psalms 23:1-3'"))
      << removed.out;
  const CommandResult trash = home_.Run({"trash"});
  EXPECT_EQ(trash.status, kSuccess);
  EXPECT_TRUE(Holds(trash.out, "MYN Psalms 23:1-3  deleted ")) << trash.out;
  EXPECT_TRUE(Holds(trash.out, "  shepherd\n")) << trash.out;
  ASSERT_EQ(home_.Run({"restore", "MYN", "Ps 23:1-3"}).status, kSuccess);
  EXPECT_EQ(Show("Ps 23:2"), "") << "show names the note's passage, not a verse in it";
  EXPECT_EQ(home_.Run({"notes", "Ps 23:2"}).out, "MYN Psalms 23:1-3: shepherd\n");
  EXPECT_EQ(home_.Run({"trash"}).status, kNothingFound);

  // An older version over the note; the text it replaces stays.
  ASSERT_EQ(home_.Run({"restore", "MYN", "Gen 1:1", "3"}).status, kSuccess);
  EXPECT_EQ(Show("Gen 1:1"), "one\n");
  EXPECT_EQ(home_.Run({"restore", "MYN", "Gen 1:1", "9"}).status, kNothingFound);

  // undo walks back: the restore, the restore from the trash, the rm, the add, the edit.
  const char* const undone[] = {"Undid the restore of the note on Genesis 1:1 in MYN",
                                "Undid the restore of the note on Psalm 23:1-3 in MYN",
                                "Undid the delete of the note on Psalm 23:1-3 in MYN",
                                "Undid the add of the note on Psalm 23:1-3 in MYN",
                                "Undid the replacement of the note on Genesis 1:1 in MYN"};
  for (const char* said : undone) {
    const CommandResult undo = home_.Run({"undo"});
    EXPECT_EQ(undo.status, kSuccess) << undo.err;
    EXPECT_TRUE(Holds(undo.out, said)) << undo.out;
  }
  EXPECT_EQ(Show("Gen 1:1"), "two\n");
  EXPECT_EQ(home_.Run({"notes", "Ps 23:2"}).status, kNothingFound);

  // A change made by another command meanwhile is never undone over.
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 3:1", "mine"}).status, kSuccess);
  ASSERT_EQ(home_
                .RunWithInput({"import", "-"}, R"({"code":"MYN","ref":"Gen 3:1","text":"theirs"})"
                                               "\n")
                .status,
            kSuccess);
  const CommandResult refused = home_.Run({"undo"});
  EXPECT_EQ(refused.status, kFailure);
  EXPECT_TRUE(Holds(refused.err, "was changed since; the add was not undone")) << refused.err;
  EXPECT_EQ(Show("Gen 3:1"), "theirs\n");

  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 2:1", "mine"}).status, kSuccess);
  RunOptions terminal;
  terminal.inputOnTerminal = true;
  terminal.interruptWhenErrorShows = "[y/N]";
  const CommandResult asked = home_.Run({"rm", "MYN", "Gen 2:1"}, terminal);
  EXPECT_TRUE(Holds(asked.err, "Delete the note on Genesis 2:1 in MYN (mine)? [y/N]")) << asked.err;
  EXPECT_EQ(Show("Gen 2:1"), "mine\n") << "not deleted without a yes";
  ASSERT_EQ(home_.Run({"rm", "--yes", "MYN", "Gen 2:1"}, terminal).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 2:1", "new"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "--replace", "MYN", "Gen 2:1", "newer"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"undo"}).status, kSuccess);
  EXPECT_EQ(Show("Gen 2:1"), "new\n");

  // forget trims only what it is told to.
  EXPECT_EQ(home_.Run({"forget"}).status, kUsage);
  const CommandResult forgot = home_.Run({"forget", "--keep", "1", "--yes"});
  EXPECT_EQ(forgot.status, kSuccess) << forgot.err;
  EXPECT_EQ(Log("Gen 1:1"), "restored  two | 2  time unknown  unknown  three");
  EXPECT_EQ(Show("Gen 1:1"), "two\n");
}

}  // namespace
}  // namespace vellix::cli::testing
