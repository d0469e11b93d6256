// GETNOTELIST and GETUSERNOTESETS as a host calls them: the list texts, their order, their blocks.
#include <gtest/gtest.h>

#include <string>

#include "lookup_fixture.h"

namespace vellix {
namespace {

// Saves notes through the fixture, then compares the complete list text and often the size of the
// block that carries it. Each entry ends in an asterisk, and entries follow the order in which the
// files were opened, not the order of saving across files. Faults are armed right before the call
// they are meant for, because the next allocation or lock uses them up.
constexpr uint16_t kGenesis = 1;
constexpr uint16_t kJude = 65;

using NoteListTest = LookupTestBase;

TEST_F(NoteListTest, EveryKindOfNoteIsListedInFileOrder) {
  OpenFiles({"ABC", "XYZ"});
  Save("XYZ", "Gen");
  Save("XYZ", "Gen 1");
  Save("ABC", "Gen 1:1-5");
  Save("ABC", "Gen 1:1");
  // XYZ was saved first but is listed last. Inside a file the exact verse comes before a range,
  // and a chapter before its book, whatever the order of saving.
  EXPECT_EQ(NoteList(kGenesis, 1, 1),
            "ABC:Genesis 1:1*ABC:Genesis 1:1-5*XYZ:Genesis 1*XYZ:Genesis*");
  EXPECT_EQ(NoteList(kGenesis, 1, 7), "XYZ:Genesis 1*XYZ:Genesis*");
  EXPECT_EQ(NoteList(kGenesis, 2, 1), "XYZ:Genesis*");
  // A note through chapters: its first and last chapters verse by verse, the ones between whole.
  Save("ABC", "Gen 1:29-3:2");
  EXPECT_EQ(NoteList(kGenesis, 2, 10), "ABC:Genesis 1:29-3:2*XYZ:Genesis*");
  EXPECT_EQ(NoteList(kGenesis, 3, 2), "ABC:Genesis 1:29-3:2*XYZ:Genesis*");
  EXPECT_EQ(NoteList(kGenesis, 3, 3), "XYZ:Genesis*");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteListTest, NotesUnderOneVerseComeInTheOrderTheyWereAdded) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 1:31-2:3");
  Save("ABC", "Gen 1:29-3:2");
  Save("ABC", "Gen 1:30-31");
  Save("ABC", "Gen 1:31-4:1");
  EXPECT_EQ(NoteList(kGenesis, 1, 31),
            "ABC:Genesis 1:31-2:3*ABC:Genesis 1:29-3:2*ABC:Genesis 1:30-31*ABC:Genesis 1:31-4:1*");
  // Genesis 1:30-31 drops out because it ends in chapter 1. Chapter 2 is the last chapter of the
  // first note but lies whole inside the other two, and the order of adding still holds across
  // both forms.
  EXPECT_EQ(NoteList(kGenesis, 2, 2),
            "ABC:Genesis 1:31-2:3*ABC:Genesis 1:29-3:2*ABC:Genesis 1:31-4:1*");
}

TEST_F(NoteListTest, ABookOfOneChapterListsItsWholeBookNoteOnce) {
  OpenFiles({"ABC"});
  Save("ABC", "Jude");
  EXPECT_EQ(NoteList(kJude, 1, 3), "ABC:Jude*");
  EXPECT_EQ(IsThereANote(kJude, 1, 0, 0), 1) << "its chapter key is its book key";
}

TEST_F(NoteListTest, AQueryThatNamesNoVerseGivesTheEmptyList) {
  OpenFiles({"ABC"});
  Save("ABC", "Summary", "^^~ABC~@@<0<>0>");
  host.messages.clear();
  // Genesis 1 has 31 verses and books run from 1 to 66, so none of these names a verse. The caller
  // still gets a full block to free, not 0.
  for (const NoteQueryRecord& query :
       {Query(kGenesis, 1, 32), Query(kGenesis, 0, 0), Query(0, 1, 1), Query(67, 1, 1)}) {
    const VxHandle block = GETNOTELIST(&query);
    EXPECT_EQ(VxGlobalSize(block), 2000u);
    EXPECT_EQ(TakeBlockText(block), "") << "never entries of the summary record";
  }
  EXPECT_EQ(TakeBlockText(GETNOTELIST(nullptr)), "");
  EXPECT_TRUE(host.messages.empty()) << "no file is asked";
}

TEST_F(NoteListTest, ALongListIsListedWholeInABlockOfItsLength) {
  OpenFiles({"ABC", "DEF", "GHI"});
  // 40 notes in each of three files cover Genesis 1:1: 120 entries of about 21 bytes.
  std::string expected;
  for (const char* code : {"ABC", "DEF", "GHI"}) {
    for (int chapter = 2; chapter <= 41; ++chapter) {
      const std::string reference = "Gen 1:1-" + std::to_string(chapter) + ":1";
      Save(code, reference);
      expected += std::string(code) + ":Genesis 1:1-" + std::to_string(chapter) + ":1*";
    }
  }
  // Guards the test itself: the list must outgrow the 2000 bytes a short list gets. Each file
  // gives 8 entries of 20 bytes and 32 of 21, so 832 bytes, and three files give 2496.
  ASSERT_GT(expected.size(), 2000u);
  const NoteQueryRecord query = Query(kGenesis, 1, 1);
  const VxHandle block = GETNOTELIST(&query);
  EXPECT_EQ(VxGlobalSize(block), expected.size() + 1);
  EXPECT_EQ(TakeBlockText(block), expected);
}

TEST_F(NoteListTest, ABlockThatCannotBeHadGivesNoList) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 1:1");
  const NoteQueryRecord query = Query(kGenesis, 1, 1);
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  EXPECT_EQ(GETNOTELIST(&query), 0);
  // Here the allocation succeeds and the lock fails, which must also end in 0.
  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  EXPECT_EQ(GETNOTELIST(&query), 0);
  EXPECT_EQ(NoteList(kGenesis, 1, 1), "ABC:Genesis 1:1*");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NoteListTest, UserNoteSetsLeaveOutFilesWithTheSummaryFlag) {
  OpenFiles({"ABC", "DEF", "GHI"});
  const VxHandle empty = GETUSERNOTESETS();
  // Three codes of three letters with their asterisks make 12 bytes; the block is 3 bytes larger.
  EXPECT_EQ(VxGlobalSize(empty), 12u + 3u);
  EXPECT_EQ(TakeBlockText(empty), "ABC*DEF*GHI*");
  const VxHandle flagged = MakeTextBlock("^^~DEF~@@<0<>7>");
  SAVESUMMARYINFO("def", flagged);
  VxGlobalFree(flagged);
  Reopen();  // the flag is read when a file is opened
  host.messages.clear();
  EXPECT_EQ(TakeBlockText(GETUSERNOTESETS()), "ABC*GHI*");
  EXPECT_EQ(host.messages.size(), 3u) << "every file is activated";

  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  const VxHandle unlocked = GETUSERNOTESETS();
  // Unlike GETNOTELIST, a failed lock still yields a block, sized for the two codes left: 8 + 3 =
  // 11 bytes.
  EXPECT_EQ(VxGlobalSize(unlocked), 8u + 3u);
  EXPECT_EQ(TakeBlockText(unlocked), "") << "a block that could not be written reads empty";
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  EXPECT_EQ(GETUSERNOTESETS(), 0);

  ASSERT_EQ(CLOSEFILES(0), 1);
  const VxHandle none = GETUSERNOTESETS();
  EXPECT_EQ(VxGlobalSize(none), 3u);
  EXPECT_EQ(TakeBlockText(none), "");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
