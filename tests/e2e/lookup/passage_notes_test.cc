// VxNotesOfPassage and VxMarksOfChapter as a host calls them: overlap at both ends, whole chapters
// and books, one-chapter books, both ends of the canon, ranges across books, two files, a delete
// between two calls, the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup_fixture.h"
#include "passage_block.h"

namespace vellix {
namespace {

using Names = std::vector<std::string>;

// The fixture stores thirteen notes in two open files, and each test asks for the notes or marks
// of a passage and compares the block it gets with what those notes imply. Helpers copy a block
// into plain structures and free it, so the checks after them run on copies. A test that saves or
// deletes changes only its own files' state after SetUp has filled them. Expected lists depend on
// ABC being opened before XYZ, which settles the order of notes on the same passage.
class PassageNotesTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC", "XYZ"});
    // Each reference has a shape of its own: one verse, a range, a range across chapters or books,
    // a chapter, a book, a run of books. Summary covers no verse, so no passage finds it.
    for (const char* reference :
         {"Gen 1:1", "Gen 1:3-5", "Gen 1:29-3:2", "Gen 2", "Gen", "Gen 50:1-Exod 1:5", "Jude",
          "Lev 1:1-Num 36:13", "Rev 22:21", "Summary"}) {
      // The text repeats the reference as it was requested, so a text read back shows which note
      // and file it came from.
      Save("ABC", reference, std::string("ABC on ") + reference);
    }
    for (const char* reference : {"Gen 1:3-5", "Gen 1:5", "Rev 22"}) {
      Save("XYZ", reference, std::string("XYZ on ") + reference);
    }
  }
};

struct PassageCase {
  const char* passage;
  // Compared element by element, so the order counts as well as the notes.
  Names expected;
  const char* why;
};

TEST_F(PassageNotesTest, EveryOverlappingNoteComesInBibleOrder) {
  // Notes sort by first verse, then last verse, then file. For Rev 22:21 the XYZ note comes first
  // although its file is second, because Revelation 22 begins at 22:1.
  const PassageCase cases[] = {
      {"Gen 1:1", {"ABC:Genesis 1:1", "ABC:Genesis"}, "first verse of the canon; then by last"},
      {"Gen 1:5",
       {"ABC:Genesis", "ABC:Genesis 1:3-5", "XYZ:Genesis 1:3-5", "XYZ:Genesis 1:5"},
       "the same passage in two files: file order"},
      {"Gen 1:6", {"ABC:Genesis"}, "the verse after a range"},
      {"Gen 1:2-3",
       {"ABC:Genesis", "ABC:Genesis 1:3-5", "XYZ:Genesis 1:3-5"},
       "a note beginning at the passage's last verse"},
      {"Gen 3:2-4",
       {"ABC:Genesis", "ABC:Genesis 1:29-3:2"},
       "a note ending at the passage's first verse"},
      {"Gen 2:25",
       {"ABC:Genesis", "ABC:Genesis 1:29-3:2", "ABC:Genesis 2"},
       "a whole chapter and a range through it"},
      {"Gen 2", {"ABC:Genesis", "ABC:Genesis 1:29-3:2", "ABC:Genesis 2"}, "a chapter"},
      {"Exod 1:5", {"ABC:Genesis 50:1 - Exodus 1:5"}, "a range across books, at its end"},
      {"Exod 2", {}, "nothing there"},
      {"Num 10:1", {"ABC:Leviticus 1:1 - Numbers 36:13"}, "a run of whole books"},
      {"Deut", {}, "the book after it"},
      {"Jude 3", {"ABC:Jude"}, "a book of one chapter"},
      {"Jude", {"ABC:Jude"}, "the same, asked as a book"},
      {"Rev 22:21", {"XYZ:Revelation 22", "ABC:Revelation 22:21"}, "last verse of the canon"},
      {"Gen 50:26-Exod 1:1",
       {"ABC:Genesis", "ABC:Genesis 50:1 - Exodus 1:5"},
       "a passage across books"},
  };
  for (const PassageCase& c : cases) {
    const PassageBlock block = NotesOf(c.passage);
    // A passage without notes, such as Exod 2, still gives a block, one with no records.
    ASSERT_TRUE(block.ok) << c.passage;
    EXPECT_EQ(block.Names(), c.expected) << c.passage << ": " << c.why;
    EXPECT_EQ(block.header.flags, 0u);
    // NotesOf asks for 0 text bytes unless told otherwise, so the records carry no text.
    for (const NoteOfBlock& note : block.notes) EXPECT_EQ(note.text, "<none>");
  }
  // Nine of ABC's ten notes and all three of XYZ's make 12.
  EXPECT_EQ(NotesOf("Gen 1:1-Rev 22:21").notes.size(), 12u) << "every note but the summary";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PassageNotesTest, ACodeChoosesOneSetAndTextsComeWholeOrCut) {
  EXPECT_EQ(NotesOf("Gen 1:5", "XYZ").Names(), (Names{"XYZ:Genesis 1:3-5", "XYZ:Genesis 1:5"}));
  EXPECT_TRUE(NotesOf("Gen 1:5", "QQQ").notes.empty()) << "a code of no open set";
  // Messages from the saves and the lookups above must go first, or the count below would include
  // them.
  host.messages.clear();
  NotesOf("Gen 1:5", "XYZ");
  EXPECT_EQ(host.messages.size(), 1u) << "only the chosen file is activated";

  // Both the note on Genesis and the one on 1:29-3:2 touch these verses. The limit lies above the
  // longest note, so nothing is cut.
  const PassageBlock whole = NotesOf("Gen 1:29-31", "ABC", VX_NOTE_MAX_LENGTH + 100);
  ASSERT_EQ(whole.notes.size(), 2u);
  EXPECT_EQ(whole.notes[0].text, "ABC on Gen");
  EXPECT_EQ(whole.notes[0].noteLength, 10u);
  EXPECT_EQ(whole.notes[1].text, "ABC on Gen 1:29-3:2");
  const PassageBlock cut = NotesOf("Gen 1:29-31", "ABC", 8);
  ASSERT_EQ(cut.notes.size(), 2u);
  EXPECT_EQ(cut.notes[1].text, "ABC on G");
  // The length stays that of the stored note, 19 bytes, although only 8 were handed over.
  EXPECT_EQ(cut.notes[1].noteLength, 19u);
  EXPECT_EQ(cut.notes[1].first, 29);
  // Verses are counted through the book: 31 in chapter 1, 25 in chapter 2 and 2 more give 58 for
  // Genesis 3:2.
  EXPECT_EQ(cut.notes[1].last, 58);
  EXPECT_EQ(cut.notes[1].matchOffset, -1);
}

TEST_F(PassageNotesTest, EachCallIsASnapshotOfTheFilesAsTheyAreThen) {
  const VxHandle before = VxNotesOfPassage("Gen 1:4", nullptr, 100);
  Delete("ABC", "Gen 1:3-5");
  Save("XYZ", "Gen 1:4", "new");
  // Read only now, after the delete and the save, to show that neither reaches a block already
  // given out.
  const PassageBlock earlier = TakePassageBlock(before);
  EXPECT_EQ(earlier.Names(), (Names{"ABC:Genesis", "ABC:Genesis 1:3-5", "XYZ:Genesis 1:3-5"}));
  EXPECT_EQ(earlier.notes[1].text, "ABC on Gen 1:3-5") << "the block keeps what it was given";
  EXPECT_EQ(NotesOf("Gen 1:4").Names(),
            (Names{"ABC:Genesis", "XYZ:Genesis 1:3-5", "XYZ:Genesis 1:4"}));
}

TEST_F(PassageNotesTest, APassageThatNamesNoVersesIsRefused) {
  // Begins with a valid reference, so it is the 200 blanks after it that get it refused.
  const std::string tooLong = "Gen 1:1" + std::string(200, ' ');
  // Genesis 1 ends at verse 31, so 1:32 names nothing. Summary is a valid note reference but has
  // no verses.
  for (const char* passage : {"nonsense", "", "Summary", "Gen 1:32", tooLong.c_str()}) {
    // Emptied each round, so that the one box counted belongs to this passage.
    boxes.boxes.clear();
    EXPECT_EQ(VxNotesOfPassage(passage, nullptr, 0), 0) << passage;
    ASSERT_EQ(boxes.boxes.size(), 1u) << passage;
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].text.rfind("The passage \"", 0), 0u) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find(" names no verses."), std::string::npos);
  }
  boxes.boxes.clear();
  EXPECT_EQ(VxNotesOfPassage(nullptr, nullptr, 0), 0);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(PassageNotesTest, MarksCountTheNotesOnEachVerseAndFlagTheChapterAndBook) {
  const PassageBlock genesis1 = MarksOf(1, 1);
  ASSERT_EQ(genesis1.marks.size(), 31u);
  // Index v - 1 holds verse v. Genesis 1:5 ends at 4: one for the book, two for 1:3-5 and one for
  // its own note.
  std::vector<int> expected(31, 1);                   // the note on Genesis covers each
  expected[0] += 1;                                   // 1:1
  for (int v = 3; v <= 5; ++v) expected[v - 1] += 2;  // 1:3-5 in both files
  expected[4] += 1;                                   // 1:5
  // The note on 1:29-3:2 counts here only up to the chapter's last verse, 31.
  for (int v = 29; v <= 31; ++v) expected[v - 1] += 1;
  for (std::size_t i = 0; i < 31; ++i) {
    EXPECT_EQ(genesis1.marks[i].verse, i + 1);
    EXPECT_EQ(genesis1.marks[i].notes, expected[i]) << "Genesis 1:" << i + 1;
  }
  // A range that merely runs through the chapter sets no flag; only the note on Genesis does.
  EXPECT_EQ(genesis1.header.flags, unsigned{VX_RESULT_BOOK_NOTE});
  EXPECT_EQ(MarksOf(1, 2).header.flags, unsigned{VX_RESULT_CHAPTER_NOTE | VX_RESULT_BOOK_NOTE});
  EXPECT_EQ(MarksOf(1, 2, "XYZ").header.flags, 0u);
  EXPECT_EQ(MarksOf(65, 1).header.flags, unsigned{VX_RESULT_CHAPTER_NOTE | VX_RESULT_BOOK_NOTE})
      << "a book of one chapter: its chapter's note is its book's";
  // 65 + 256 is 0x141, whose low byte 0x41 is 65, Jude with its 25 verses.
  EXPECT_EQ(MarksOf(65 + 256, 1).marks.size(), 25u) << "only the low byte names the book";
  const PassageBlock revelation22 = MarksOf(66, 22);
  ASSERT_EQ(revelation22.marks.size(), 21u);
  EXPECT_EQ(revelation22.marks[19].notes, 1);
  // Verse 21 has its own ABC note besides XYZ's note on the whole chapter.
  EXPECT_EQ(revelation22.marks[20].notes, 2);
  EXPECT_EQ(revelation22.header.flags, unsigned{VX_RESULT_CHAPTER_NOTE});
  // Genesis has 50 chapters and the books run from 1 to 66. Such a call returns 0 without a box,
  // unlike a refused passage.
  for (const auto& [book, chapter] : {std::pair{1, 51}, {0, 1}, {67, 1}, {1, 0}}) {
    EXPECT_EQ(VxMarksOfChapter(book, chapter, nullptr), 0) << book << " " << chapter;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// The records of VxMarksOfChapterBySet, read and freed, each "ABC@0 5:2" (code, file place, verse,
// notes).
std::vector<std::string> SetMarksOf(uint16_t book, uint16_t chapter, const char* code,
                                    uint32_t* flags = nullptr) {
  std::vector<std::string> marks;
  const VxHandle handle = VxMarksOfChapterBySet(book, chapter, code);
  // Keeps a refused call apart from a block without records, which gives an empty list.
  if (handle == 0) return {"<no block>"};
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  VxResultHeader header;
  std::memcpy(&header, block, sizeof header);
  EXPECT_EQ(header.recordSize, sizeof(VxSetVerseMark));
  // The marks follow the header directly and nothing comes after them, as they point to no texts.
  EXPECT_EQ(header.bytesUsed, sizeof header + header.count * sizeof(VxSetVerseMark));
  if (flags != nullptr) *flags = header.flags;
  for (uint32_t i = 0; i < header.count; ++i) {
    VxSetVerseMark mark;
    std::memcpy(&mark, block + sizeof header + i * sizeof mark, sizeof mark);
    marks.push_back(std::string(mark.code) + "@" + std::to_string(mark.file) + " " +
                    std::to_string(mark.verse) + ":" + std::to_string(mark.notes));
  }
  VxGlobalUnlock(handle);
  EXPECT_EQ(VxGlobalFree(handle), 0);
  return marks;
}

TEST_F(PassageNotesTest, MarksBySetTellEachFilesMarksAndAddUpToTheChaptersMarks) {
  // Revelation 22: ABC's note on 22:21, XYZ's on the whole chapter.
  std::vector<std::string> expected;
  // Records go by file first and then by verse, so ABC's verse 21 precedes XYZ's verse 1. ABC has
  // no record for the verses it has no note on.
  expected.push_back("ABC@0 21:1");
  for (int verse = 1; verse <= 21; ++verse)
    expected.push_back("XYZ@1 " + std::to_string(verse) + ":1");
  uint32_t flags = 0;
  EXPECT_EQ(SetMarksOf(66, 22, nullptr, &flags), expected);
  EXPECT_EQ(flags, unsigned{VX_RESULT_CHAPTER_NOTE});
  EXPECT_EQ(SetMarksOf(66, 22, "ABC"), std::vector<std::string>{"ABC@0 21:1"});
  EXPECT_EQ(SetMarksOf(66, 22, "QQQ"), std::vector<std::string>{});
  // Summed over the files, every verse of every chapter with notes counts as VxMarksOfChapter.
  for (const auto& [book, chapter] : {std::pair{1, 1}, {1, 2}, {3, 5}, {65, 1}, {66, 22}}) {
    std::vector<int> summed(NUMOFVERSES(book, chapter), 0);
    const VxHandle handle = VxMarksOfChapterBySet(book, chapter, nullptr);
    ASSERT_NE(handle, 0);
    const char* block = static_cast<const char*>(VxGlobalLock(handle));
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    for (uint32_t i = 0; i < header.count; ++i) {
      VxSetVerseMark mark;
      std::memcpy(&mark, block + sizeof header + i * sizeof mark, sizeof mark);
      // Genesis 1:5 gets 2 from ABC and 2 from XYZ, the 4 that VxMarksOfChapter reports.
      summed[mark.verse - 1] += mark.notes;
    }
    VxGlobalUnlock(handle);
    VxGlobalFree(handle);
    const PassageBlock whole = MarksOf(book, chapter);
    // The header is a copy, so it can still be read after the block is freed.
    EXPECT_EQ(header.flags, whole.header.flags) << book << " " << chapter;
    for (std::size_t i = 0; i < whole.marks.size(); ++i) {
      EXPECT_EQ(summed[i], whole.marks[i].notes) << book << " " << chapter << ":" << i + 1;
    }
  }
  EXPECT_EQ(VxMarksOfChapterBySet(1, 51, nullptr), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
