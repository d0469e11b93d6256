// ISTHEREANOTE as a host calls it: the three kinds of question, the flag, exact keys and both range
// tables, across the open note files in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup_fixture.h"

namespace vellix {
namespace {

// Puts questions to ISTHEREANOTE about a fixed set of notes in two files and checks the answers,
// and through the messages the host records, which files were activated to find them. The notes
// are placed so that some questions are settled by the first file and others only by the second.
// Later tests then change the conditions: a host that keeps one file open, a deleted note that
// overlapped another, and no open files.
constexpr uint16_t kGenesis = 1;
constexpr uint16_t kExodus = 2;

class NotePresenceTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC", "XYZ"});
    // Stored in two forms: verses 29 to 31 of chapter 1 and 1 to 2 of chapter 3 one by one,
    // chapter 2 as a whole.
    Save("ABC", "Gen 1:29-3:2");
    Save("ABC", "Gen 5:3");
    Save("XYZ", "Gen 4");
    Save("XYZ", "Exod");
    // Chapter 11 is covered in XYZ alone, so a question about it has to pass ABC first.
    Save("XYZ", "Gen 10:5-12:3");
    // Opening and saving may have sent messages too; dropping them leaves those the questions
    // cause.
    host.messages.clear();
  }
};

struct PresenceCase {
  // Full 16-bit fields, so the table can hold values above a byte: 257, 257 and 286 have the low
  // bytes 1, 1 and 30 and find the range. The test for 0 uses the whole field, so 256 is not taken
  // for the chapter or book question. As a flag, 7 counts like 1.
  uint16_t book, chapter, verse, flag;
  uint16_t expected;
  const char* why;
};

TEST_F(NotePresenceTest, EachKindOfQuestionFindsItsNotes) {
  const PresenceCase cases[] = {
      {kGenesis, 1, 30, 0, 1, "a verse of the range's first chapter (RANGE_TABLE)"},
      {kGenesis, 2, 10, 0, 1, "a verse of a chapter between (WHOLE_CHAPTER_TABLE)"},
      {kGenesis, 1, 29, 0, 1, "the range's first verse"},
      {kGenesis, 3, 2, 0, 1, "the range's last verse"},
      {kGenesis, 1, 28, 0, 0, "the verse before the range"},
      {kGenesis, 3, 3, 0, 0, "the verse after the range"},
      {kGenesis, 11, 1, 0, 1, "a chapter between, in the second file"},
      {kGenesis, 5, 3, 0, 1, "a note on exactly the verse"},
      {kGenesis, 5, 4, 0, 0, "the next verse"},
      {kGenesis, 4, 7, 0, 0, "a whole-chapter note counts only with the flag"},
      {kGenesis, 4, 7, 1, 1, "a whole-chapter note counts only with the flag"},
      {kExodus, 3, 1, 0, 0, "a whole-book note counts only with the flag"},
      {kExodus, 3, 1, 7, 1, "a whole-book note counts only with the flag"},
      {kGenesis, 4, 0, 0, 1, "verse 0: a note on exactly the chapter"},
      {kGenesis, 5, 0, 0, 0, "verse 0: a note on one verse of it does not count"},
      {kGenesis, 2, 0, 1, 0, "verse 0: a range covering the chapter does not count"},
      {kExodus, 0, 0, 0, 1, "chapter 0: a note on exactly the book"},
      {kExodus, 0, 9, 0, 1, "chapter 0: whatever the verse"},
      {kGenesis, 0, 30, 1, 0, "chapter 0: notes on verses of the book do not count"},
      {kGenesis + 256, 1 + 256, 30 + 256, 0, 1, "only the low bytes name the verse"},
      {kGenesis, 256, 30, 0, 0, "chapter 256 is not 0 and names no chapter"},
      {kGenesis, 1, 256, 0, 0, "verse 256 is not 0 and names no verse"},
      {kGenesis, 1, 32, 1, 0, "no such verse"},
      {kGenesis, 51, 0, 0, 0, "no such chapter"},
      {67, 0, 0, 0, 0, "no such book"},
      {0, 1, 1, 1, 0, "book 0"},
  };
  for (const PresenceCase& c : cases) {
    EXPECT_EQ(IsThereANote(c.book, c.chapter, c.verse, c.flag), c.expected)
        << c.book << " " << c.chapter << ":" << c.verse << " flag " << c.flag << ": " << c.why;
  }
  EXPECT_EQ(ISTHEREANOTE(nullptr, 1), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NotePresenceTest, FilesAreAskedInListOrderUntilTheFirstHit) {
  // Hands over the activations since the last call and empties the record, so each expectation
  // sees one question. It also checks that no other kind of message was sent.
  const auto activations = [this] {
    std::vector<intptr_t> activated;
    for (const HostMessage& message : host.messages) {
      EXPECT_EQ(message.message, MSG_ACTIVATE_FILE);
      activated.push_back(message.lParam);
    }
    host.messages.clear();
    return activated;
  };
  // The message carries the address of the file's slot in lParam, so files are told apart by
  // pointer; slots 0 and 1 follow the order of OpenFiles.
  const intptr_t abc = reinterpret_cast<intptr_t>(host.Slots().at(0));
  const intptr_t xyz = reinterpret_cast<intptr_t>(host.Slots().at(1));
  EXPECT_EQ(IsThereANote(kGenesis, 1, 30, 0), 1);
  EXPECT_EQ(activations(), std::vector<intptr_t>{abc});
  EXPECT_EQ(IsThereANote(kGenesis, 11, 1, 0), 1);
  EXPECT_EQ(activations(), (std::vector<intptr_t>{abc, xyz}));
  // Genesis 20 has no note, so a miss must go through both files.
  EXPECT_EQ(IsThereANote(kGenesis, 20, 1, 1), 0);
  EXPECT_EQ(activations(), (std::vector<intptr_t>{abc, xyz}));
  EXPECT_EQ(IsThereANote(kGenesis, 51, 1, 1), 0);
  EXPECT_TRUE(activations().empty()) << "a verse that does not exist asks no file";
}

TEST_F(NotePresenceTest, FilesTheHostClosesAreOpenedAgainForTheQuestion) {
  // Activating one file closes the other, so every question reopens a file.
  host.maxOpenFiles = 1;
  // The questions alternate between XYZ, ABC and XYZ, and the first must also pass ABC on its way.
  // A second round shows that files closed and reopened once still answer.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(IsThereANote(kGenesis, 11, 1, 0), 1);
    EXPECT_EQ(IsThereANote(kGenesis, 2, 10, 0), 1);
    EXPECT_EQ(IsThereANote(kExodus, 0, 0, 0), 1);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NotePresenceTest, DeletingOneOfTwoOverlappingNotesKeepsTheOther) {
  Save("ABC", "Gen 20:1-10");
  Save("ABC", "Gen 20:5-21:3");
  // Verses 5 to 10 belong to both notes, verse 15 to the second alone. After the delete, verse 7
  // must stay covered and verse 15 must not.
  EXPECT_EQ(IsThereANote(kGenesis, 20, 15, 0), 1);
  Delete("ABC", "Gen 20:5-21:3");
  EXPECT_EQ(IsThereANote(kGenesis, 20, 7, 0), 1) << "covered by the note that stays";
  EXPECT_EQ(IsThereANote(kGenesis, 20, 15, 0), 0);
  EXPECT_EQ(IsThereANote(kGenesis, 21, 1, 0), 0);
  EXPECT_EQ(NoteList(kGenesis, 20, 7), "ABC:Genesis 20:1-10*");
}

TEST_F(NotePresenceTest, WithoutOpenFilesNothingCarriesANote) {
  ASSERT_EQ(CLOSEFILES(0), 1);
  // SetUp saved notes matching both questions, so an answer of 0 shows that nothing is remembered
  // from closed files.
  EXPECT_EQ(IsThereANote(kGenesis, 1, 30, 1), 0);
  EXPECT_EQ(IsThereANote(kExodus, 0, 0, 1), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
