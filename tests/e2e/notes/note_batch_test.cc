// VxSaveNotes: every note checked before anything is written, then one transaction per file, all
// of a file's notes or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "note_set_fixture.h"

namespace vellix {
namespace {

// Each test sends one batch to VxSaveNotes, checks the count it returns, then reads every passage
// back through GETNOTE by the same request text, so the batch call is judged by what the
// single-note calls see. Two open files, ALP and BET, let a test show that one file's notes do not
// depend on the other's.
class NoteBatchTest : public NoteSetTestBase {
 protected:
  void SetUp() override {
    NoteSetTestBase::SetUp();
    Create("alpha");
    Create("beta");
    OpenList("alpha,beta");
    // Boxes shown during the setup must not enter the exact box counts of the tests.
    boxes.Clear();
  }
  static std::string Text(const char* request) {
    const VxHandle block = GETNOTE(request, nullptr, nullptr);
    return block == 0 ? "<none>" : TakeBlockText(block);
  }
};

TEST_F(NoteBatchTest, SavesEveryNoteOfEveryFile) {
  const VxNoteToSave batch[] = {
      {"ALP Gen 1:1", "first"},           {"BET Gen 1:29-3:2", "span"},
      {"ALP Lev 1:1-Num 36:13", "run"},   {"ALP Gen 1:1", "replaced"},
      {"BET Summary", "^^~BET~@@<0<>0>"}, {"ALP Gen 2:1", nullptr},
  };
  // The count is of notes taken, not of passages: ALP Gen 1:1 is in the batch twice and counts
  // twice.
  EXPECT_EQ(VxSaveNotes(batch, 6), 6u);
  EXPECT_EQ(Text("ALP Gen 1:1"), "replaced") << "a later note on the same passage wins";
  EXPECT_EQ(Text("BET Gen 1:29-3:2"), "span");
  EXPECT_EQ(Text("ALP Gen 2:1"), "") << "a NULL text is the empty text";
  // Gen 2:5 and Num 10:1 have no note of their own, so a 1 can come only from the ranges around
  // them.
  const NoteQueryRecord inSpan{0, 1, 2, 5}, inRun{0, 4, 10, 1};
  EXPECT_EQ(ISTHEREANOTE(&inSpan, 0), 1) << "range entries are saved with the note";
  EXPECT_EQ(ISTHEREANOTE(&inRun, 0), 1);
  EXPECT_EQ(VxSaveNotes(nullptr, 0), 0u);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteBatchTest, ANoteSaveNoteWouldRefuseRefusesTheWholeBatch) {
  const std::string tooLong(VX_NOTE_MAX_LENGTH + 1, 'x');
  const struct {
    VxNoteToSave refused;
    const char* box;
  } cases[] = {
      {{"AL", "x"}, "Note 2 of the batch: "},
      {{"QQQ Gen 1:1", "x"}, "Note 2 of the batch: no open note file has the code \"QQQ\""},
      {{"ALP nonsense", "x"}, "Note 2 of the batch: the reference \"nonsense\" names no passage"},
      {{"ALP Gen 1:2", tooLong.c_str()}, "Note 2 of the batch is too long"},
      {{nullptr, "x"}, "Note 2 of the batch: "},
  };
  for (const auto& c : cases) {
    boxes.Clear();
    // The refused note stands between two good ones, at index 1; the box counts from 1 and calls
    // it note 2.
    const VxNoteToSave batch[] = {{"ALP Gen 1:1", "kept out"}, c.refused, {"BET Gen 1:1", "out"}};
    EXPECT_EQ(VxSaveNotes(batch, 3), 0u) << c.box;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.box;
    // rfind from position 0 tests for a prefix, so the cases that give only the opening words
    // leave the rest of the text open.
    EXPECT_EQ(boxes.boxes[0].text.rfind(c.box, 0), 0u) << boxes.boxes[0].text;
    EXPECT_EQ(Text("ALP Gen 1:1"), "<none>") << "nothing was written";
    EXPECT_EQ(Text("BET Gen 1:1"), "<none>");
  }
  boxes.Clear();
  EXPECT_EQ(VxSaveNotes(nullptr, 2), 0u);
  EXPECT_EQ(VxSaveNotes(nullptr, VX_SAVE_NOTES_MAX + 1), 0u);
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

// The host keeps beta's database closed while its slot reads open: beta's transaction fails and
// saves none of its notes; alpha's notes are saved and counted.
TEST_F(NoteBatchTest, AFileThatFailsKeepsNoneOfItsNotesAndTheOthersKeepTheirs) {
  HostSlot& beta = *host.Slots().at(1);
  ASSERT_EQ(host.Close(beta), 0);
  beta.state = ST_Open;
  // The files alternate in the batch, so the result 2 shows that notes are grouped by file and not
  // by their neighbours.
  const VxNoteToSave batch[] = {{"BET Gen 1:1", "lost"},
                                {"ALP Gen 1:1", "one"},
                                {"BET Gen 1:2", "lost"},
                                {"ALP Gen 1:2", "two"}};
  EXPECT_EQ(VxSaveNotes(batch, 4), 2u);
  EXPECT_FALSE(boxes.boxes.empty());
  beta.state = 0;
  EXPECT_EQ(Text("ALP Gen 1:2"), "two");
  EXPECT_EQ(Text("BET Gen 1:1"), "<none>");
  EXPECT_EQ(Text("BET Gen 1:2"), "<none>");
}

}  // namespace
}  // namespace vellix
