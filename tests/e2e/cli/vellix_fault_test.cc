// vellix where what is around it fails it: a note set another program keeps locked, standard
// input or output closed, an editor that fails, a folder for unsaved texts that cannot take one,
// a server stopped by SIGTERM. Nothing typed is lost, and no message or status says a thing that
// did not happen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "command_case.h"
#include "command_runner.h"
#include "support/lock_holder.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class VellixFaultTest : public ::testing::Test {
 protected:
  // The first run, made by a command that changes nothing.
  void SetUp() override { ASSERT_EQ(home_.Run({"sets"}).status, kSuccess); }

  // A run with the editor, and standard input a terminal, as a user's is.
  CommandResult RunEditing(const std::vector<std::string>& args, const std::string& editor) const {
    RunOptions options;
    options.inputOnTerminal = true;
    options.environment = {"EDITOR=" + editor};
    return home_.Run(args, options);
  }

  VellixTestHome home_;
};

// Every call that would have read a note file another program keeps locked waited out the
// library's busy timeout and showed "DB Open error!" (an export of 66 books: 68 boxes, 136 s), and
// the export then said the sets held no note. Now the file is tried once and named once, and each
// command goes on without it: what needs the set fails and says why, what does not succeeds.
TEST_F(VellixFaultTest, ALockedSetNeitherStallsEveryCallNorReadsAsEmpty) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "mine"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"create", "Second"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "SEC", "Gen 1:2", "theirs"}).status, kSuccess);
  home_.DateEveryChange(1767225600);
  const std::string dates = R"("made":"2026-01-01T00:00:00Z","changed":"2026-01-01T00:00:00Z",)";
  const std::string mine = R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1",)" + dates +
                           R"("text":"mine"})"
                           "\n";
  const std::string theirs = R"({"code":"SEC","set":"Second","ref":"Genesis 1:2",)" + dates +
                             R"("text":"theirs"})"
                             "\n";
  LockHolder other(home_.NotesFolder() + "/Second", "BEGIN EXCLUSIVE;");
  ASSERT_TRUE(other.Started());
  ASSERT_TRUE(other.Lock());
  const std::string locked = "the note set \"Second\" is locked by another program";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // a part of standard error besides the line that names the locked set
  } kCommands[] = {
      // What reads every set lacks one: no success, and never a claim that there is no note.
      {{"export"}, kFailure, mine, ""},
      {{"notes", "Gen 1:2"}, kFailure, "", ""},
      {{"search", "theirs"}, kFailure, "", ""},
      {{"sets"},
       kSuccess,
       "MYN  yours  MyNotes\n---  locked  Second  (another program holds its file locked)\n",
       ""},
      // What needs only another set does its work; what needs the locked one says why it cannot.
      {{"show", "MYN", "Gen 1:1"}, kSuccess, "mine\n", ""},
      {{"export", "--code", "MYN"}, kSuccess, mine, ""},
      {{"show", "SEC", "Gen 1:2"},
       kFailure,
       "",
       "the set \"Second\" is locked by another program, so its code cannot be read"},
      {{"summary", "Second"}, kFailure, "", ""},
  };
  for (const auto& command : kCommands) {
    RunOptions options;
    // Far more than one wait of the busy timeout, far less than one for every book.
    options.limit = std::chrono::seconds(30);
    const CommandResult result = home_.Run(command.args, options);
    EXPECT_EQ(result.status, command.status) << command.args.front() << ": " << result.err;
    EXPECT_EQ(result.out, command.out) << command.args.front();
    EXPECT_EQ(Occurrences(result.err, locked), 1u) << result.err;
    EXPECT_TRUE(Holds(result.err, command.err)) << result.err;
    for (const char* claim : {"DB Open error!", "hold no note", "no notes in", "no note holds"}) {
      EXPECT_FALSE(Holds(result.err, claim)) << result.err;
    }
  }

  ASSERT_EQ(other.Release(), 0);
  const CommandResult whole = home_.Run({"export"});
  EXPECT_RUN(whole, kSuccess);
  EXPECT_EQ(whole.out, mine + theirs);
}

// The text typed in the editor was lost when the save failed and the folder for unsaved texts
// could not take it: the editor's own file is kept then, and named.
TEST_F(VellixFaultTest, EditKeepsTheEditorsFileWhenTheUnsavedFolderCannotTakeTheText) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "old"}).status, kSuccess);
  // A file where the folder would be.
  WriteFile(std::filesystem::path(home_.ConfigFile()).parent_path() / "unsaved", "");
  const std::string tooLong(30000, 'x');
  const std::string editor =
      WriteEditor(home_, "long.sh", "printf '%s' '" + tooLong + "' > \"$last\"\n");
  const CommandResult edited = RunEditing({"edit", "MYN", "Gen 1:1"}, editor);
  EXPECT_RUN(edited, kFailure);
  EXPECT_TRUE(Holds(edited.err, "unsaved\" cannot take the text")) << edited.err;
  const std::string kept = KeptPath(edited.err);
  ASSERT_FALSE(kept.empty()) << edited.err;
  EXPECT_TRUE(ReadFile(kept) == tooLong) << kept;
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "old\n");

  // A text from standard input is not in the editor's file: it is said that it was not kept.
  const CommandResult refused = home_.RunWithInput({"add", "MYN", "Gen 1:2"}, tooLong);
  EXPECT_RUN(refused, kFailure);
  EXPECT_TRUE(Holds(refused.err,
                    "unsaved\" cannot take the text (Not a directory); it was not "
                    "kept\n"))
      << refused.err;
}

// An editor that wrote the text and ended with a status other than 0 (a crash, :cq after :w)
// dropped the text: it is kept as a text that was not saved is, and the note stays as it was.
TEST_F(VellixFaultTest, AnEditorThatFailsAfterWritingKeepsTheText) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "old"}).status, kSuccess);
  const std::string failing =
      WriteEditor(home_, "failing.sh", "printf 'typed\\n' > \"$last\"\nexit 1\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"edit", "MYN", "Gen 1:1"}, {"add", "MYN", "Gen 1:2"}}) {
    const CommandResult result = RunEditing(args, failing);
    EXPECT_RUN(result, kFailure);
    EXPECT_TRUE(Holds(result.err, "the editor ended with status 1")) << result.err;
    const std::string kept = KeptPath(result.err);
    ASSERT_FALSE(kept.empty()) << args.front() << ": " << result.err;
    EXPECT_TRUE(Holds(kept, "/unsaved/note-")) << kept;
    EXPECT_EQ(ReadFile(kept), "typed") << kept;
  }
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "old\n");
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:2"}), kNothingFound);

  // An editor that fails without a change has nothing to keep.
  const CommandResult untouched =
      RunEditing({"edit", "MYN", "Gen 1:1"}, WriteEditor(home_, "quitting.sh", "exit 1\n"));
  EXPECT_RUN(untouched, kFailure);
  EXPECT_EQ(KeptPath(untouched.err), "") << untouched.err;
}

// With standard input closed, a note file the library opened took its number, and import read
// it as an empty export: "Imported 0 notes", status 0.
TEST_F(VellixFaultTest, AClosedStandardInputIsAnError) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kReaders[] = {
      {{"import", "-"}, "vellix import: cannot read standard input: it is closed\n"},
      {{"add", "MYN", "Gen 1:1"},
       "vellix add: cannot read standard input: it is closed; nothing was saved\n"},
  };
  for (const auto& reader : kReaders) {
    RunOptions options;
    options.inputClosed = true;
    const CommandResult result = home_.Run(reader.args, options);
    EXPECT_RUN(result, kFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, reader.err);
  }
  EXPECT_RUN(home_.Run({"export"}), kNothingFound);
}

// add saved the note and, its report not written, exited with 3 as if it had not. A change made
// exits 0, its report on standard error instead; a command whose output is its work still fails.
TEST_F(VellixFaultTest, AChangeMadeIsNoFailureWhenStandardOutputCannotTakeItsReport) {
  RunOptions closed;
  closed.outputClosed = true;
  const CommandResult added = home_.Run({"add", "MYN", "Gen 1:1", "saved"}, closed);
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.err,
            "vellix add: standard output cannot be written (it is closed), so this is said here: "
            "Added the note on Genesis 1:1 in MYN.\n");
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "saved\n");
  RunOptions importing = closed;
  importing.input = R"({"code":"SRM","set":"Sermons","ref":"Ps 23","text":"shepherd"})"
                    "\n";
  const CommandResult imported = home_.Run({"import", "--create-sets", "-"}, importing);
  EXPECT_RUN(imported, kSuccess);
  EXPECT_TRUE(Holds(imported.err,
                    "so this is said here: Created the note set Sermons with code "
                    "SRM.\nvellix import: standard output cannot be written (it is "
                    "closed), so this is said here: Imported 1 note.\n"))
      << imported.err;
  RunOptions full;
  full.stdoutPath = "/dev/full";
  const CommandResult removed = home_.Run({"rm", "SRM", "Ps 23"}, full);
  EXPECT_RUN(removed, kSuccess);
  EXPECT_TRUE(Holds(removed.err,
                    "(No space left on device), so this is said here: Deleted the "
                    "note on Psalm 23 in SRM. It held:\nshepherd\n"))
      << removed.err;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "MYN", "Gen 1:1"}, {"export"}, {"sets"}}) {
    const CommandResult result = home_.Run(args, closed);
    EXPECT_RUN(result, kFailure);
    EXPECT_EQ(result.err, "vellix: cannot write the output: standard output is closed\n");
  }
}

// A server stopped by SIGTERM exited with 3 when a message box had come at any time in its run.
TEST_F(VellixFaultTest, ServeStoppedBySigtermExitsZeroAfterABox) {
  // A listed file that is no note file: its box comes as the server opens the sets.
  WriteFile(home_.NotesFolder() + "/Broken", "");
  const std::string config = ReadFile(home_.ConfigFile());
  WriteFile(home_.ConfigFile(), config.substr(0, config.size() - 1) + ",Broken\n");
  RunOptions options;
  options.terminateWhenOutputShows = "(Ctrl-C ends it)";
  options.limit = std::chrono::seconds(60);
  const CommandResult served = home_.Run({"serve"}, options);
  EXPECT_RUN(served, kSuccess);
  EXPECT_TRUE(Holds(served.err, "DB Open error!")) << served.err;
  EXPECT_TRUE(Holds(served.out, "vellix serve: stopped")) << served.out;
}

}  // namespace
}  // namespace vellix::cli::testing
