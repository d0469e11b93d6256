// VxSaveNoteIf and VxDeleteNoteIf: a note is written only while it is what the caller read, with
// the test and the write in one transaction, also when another process changed it in between.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "note_set_fixture.h"

namespace vellix {
namespace {

class ConditionalChangeTest : public AlphaFileTestBase {
 protected:
  // The note's text, or nullopt without one.
  static std::optional<std::string> Note(const char* request) {
    const VxHandle block = GETNOTE(request, nullptr, nullptr);
    if (block == 0) return std::nullopt;
    return TakeBlockText(block);
  }
};

struct ChangeCase {
  const char* before;    // the note there, nullptr for none
  bool save;             // VxSaveNoteIf of "new", else VxDeleteNoteIf
  const char* expected;  // what the caller read
  uint16_t result;
  const char* after;
};

TEST_F(ConditionalChangeTest, WritesOnlyWhatTheCallerReadIsStillThere) {
  const ChangeCase cases[] = {
      {nullptr, true, nullptr, VX_CHANGE_SAVED, "new"},
      {"old", true, nullptr, VX_CHANGE_CHANGED_MEANWHILE, "old"},
      {"old", true, "old", VX_CHANGE_SAVED, "new"},
      {"old", true, "ol", VX_CHANGE_CHANGED_MEANWHILE, "old"},
      {"old", true, "old and more", VX_CHANGE_CHANGED_MEANWHILE, "old"},
      {"", true, "", VX_CHANGE_SAVED, "new"},
      {nullptr, true, "", VX_CHANGE_CHANGED_MEANWHILE, nullptr},
      {"old", false, "old", VX_CHANGE_DELETED, nullptr},
      {"old", false, "other", VX_CHANGE_CHANGED_MEANWHILE, "old"},
      {"old", false, nullptr, VX_CHANGE_CHANGED_MEANWHILE, "old"},
      {nullptr, false, nullptr, VX_CHANGE_DELETED, nullptr},
      {nullptr, false, "old", VX_CHANGE_CHANGED_MEANWHILE, nullptr},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.save ? "save" : "delete") + " before " +
                 (c.before ? c.before : "<none>") + " expected " +
                 (c.expected ? c.expected : "<none>"));
    DELETENOTE("ALP Gen 1:1-5");
    if (c.before != nullptr) {
      ASSERT_EQ(SAVENOTE("ALP Gen 1:1-5", c.before), 1);
    }
    const uint16_t result = c.save ? VxSaveNoteIf("ALP Gen 1:1-5", c.expected, "new")
                                   : VxDeleteNoteIf("ALP Gen 1:1-5", c.expected);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Note("ALP Gen 1:1-5"), c.after ? std::optional<std::string>(c.after) : std::nullopt);
    // The range entries go with the note: verse 3 has a note exactly when the span has one.
    const NoteQueryRecord verse3{0, 1, 1, 3};
    EXPECT_EQ(ISTHEREANOTE(&verse3, 0), c.after ? 1 : 0);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConditionalChangeTest, FailuresAreThoseOfSaveAndDelete) {
  EXPECT_EQ(VxDeleteNoteIf("QQQ Gen 1:1", nullptr), VX_CHANGE_FAILED);
  EXPECT_TRUE(boxes.boxes.empty()) << "a delete of a code of no open file shows no box";
  // A save does: the text the caller meant to keep would be lost without a word.
  EXPECT_EQ(VxSaveNoteIf("QQQ Gen 1:1", nullptr, "x"), VX_CHANGE_FAILED);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No open note file has the code \"QQQ\" of "
                                                    "the request \"QQQ Gen 1:1\"; the note was "
                                                    "not saved."});
  boxes.Clear();
  EXPECT_EQ(VxSaveNoteIf("ALP nonsense", nullptr, "x"), VX_CHANGE_FAILED);
  const std::string tooLong(VX_NOTE_MAX_LENGTH + 1, 'x');
  EXPECT_EQ(VxSaveNoteIf("ALP Gen 1:1", nullptr, tooLong.c_str()), VX_CHANGE_FAILED);
  EXPECT_EQ(VxSaveNoteIf(nullptr, nullptr, nullptr), VX_CHANGE_FAILED);
  EXPECT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(Note("ALP Gen 1:1"), std::nullopt);
  // The comparison comes before the text's length: a note changed meanwhile is that, no box.
  boxes.boxes.clear();
  EXPECT_EQ(VxSaveNoteIf("ALP Gen 1:1", "what was read", tooLong.c_str()),
            VX_CHANGE_CHANGED_MEANWHILE);
  EXPECT_TRUE(boxes.boxes.empty());
}

// Another process replaces the note between the caller's read and its save: the save is refused
// and the other process's text stays.
TEST_F(ConditionalChangeTest, ANoteChangedByAnotherProcessIsNotOverwritten) {
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "read"), 1);
  const std::optional<std::string> read = Note("ALP Gen 1:1");
  ASSERT_EQ(read, "read");
  const std::string path = folder.NotePath("alpha");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    int failed = sqlite3_open(path.c_str(), &db) != SQLITE_OK;
    sqlite3_busy_timeout(db, 5000);
    // The key of Genesis 1:1 is 1 << 16 | 1; the text is stored with its zero.
    failed |= sqlite3_exec(db,
                           "UPDATE note_records SET data = CAST('theirs' AS BLOB) || x'00' "
                           "WHERE key = 65537",
                           nullptr, nullptr, nullptr) != SQLITE_OK;
    sqlite3_close(db);
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(VxSaveNoteIf("ALP Gen 1:1", read->c_str(), "mine"), VX_CHANGE_CHANGED_MEANWHILE);
  EXPECT_EQ(VxDeleteNoteIf("ALP Gen 1:1", read->c_str()), VX_CHANGE_CHANGED_MEANWHILE);
  EXPECT_EQ(Note("ALP Gen 1:1"), "theirs");
  EXPECT_EQ(VxSaveNoteIf("ALP Gen 1:1", "theirs", "mine"), VX_CHANGE_SAVED);
  EXPECT_EQ(Note("ALP Gen 1:1"), "mine");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
