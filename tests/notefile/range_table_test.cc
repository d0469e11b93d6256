// SaveRange, DeleteRange and RangeEntryCursor on a real note file.
#include "notefile/range_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "notefile/note_file.h"
#include "platform/message_box.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// A note file opened without a host, with the boxes it shows recorded.
class RangeTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHandler(&Record, this);
    file.Register();  // no host window: the slot reads "not open" and the file is created
    ASSERT_TRUE(file.Index().isOpen());
  }
  void TearDown() override { SetMessageBoxHandler(nullptr, nullptr); }

  void Save(const std::string& reference) {
    WriteScope scope(file.Index());
    ASSERT_TRUE(SaveRange(file, Reference(reference)).ok()) << reference;
    ASSERT_TRUE(scope.Commit().ok());
  }
  void Delete(const std::string& reference) {
    WriteScope scope(file.Index());
    ASSERT_TRUE(DeleteRange(file, Reference(reference)).ok()) << reference;
    ASSERT_TRUE(scope.Commit().ok());
  }
  // The reference texts a cursor gives under verse until it stops.
  std::vector<std::string> Under(VerseIndex verse, int table) {
    std::vector<std::string> found;
    std::array<char, 21> text{};
    RangeEntryCursor entries(file, table, verse);
    while (entries.Next(text) == 1) found.emplace_back(text.data());
    return found;
  }

  static int Record(void* user, VxWindow, const char* text, const char* caption, unsigned) {
    static_cast<RangeTableTest*>(user)->boxes.push_back(std::string(caption) + ": " + text);
    return IDOK;
  }

  ScratchFolder folder;
  NoteFile file{folder.Path("notes"), 0};
  std::vector<std::string> boxes;
};

TEST_F(RangeTableTest, EntriesUnderAVerseAreFoundInTheOrderTheyWereAdded) {
  Save("Gen 1:29-3:2");
  Save("Gen 1:30-31");
  Save("Gen 1:31-2:3");
  EXPECT_EQ(Under(31, RANGE_TABLE),
            (std::vector<std::string>{"Genesis 1:29-3:2", "Genesis 1:30-31", "Genesis 1:31-2:3"}));
  // Next stops at the following verse although entries follow in the table.
  EXPECT_EQ(Under(30, RANGE_TABLE),
            (std::vector<std::string>{"Genesis 1:29-3:2", "Genesis 1:30-31"}));
  EXPECT_EQ(Under(32, WHOLE_CHAPTER_TABLE), std::vector<std::string>{"Genesis 1:29-3:2"});
  EXPECT_TRUE(Under(28, RANGE_TABLE).empty());
  EXPECT_TRUE(Under(33, WHOLE_CHAPTER_TABLE).empty());

  Delete("Gen 1:30-31");
  EXPECT_EQ(Under(31, RANGE_TABLE),
            (std::vector<std::string>{"Genesis 1:29-3:2", "Genesis 1:31-2:3"}));
  Delete("Gen 2");  // a note without entries: nothing of the others goes
  Delete("nonsense");
  EXPECT_EQ(Under(31, RANGE_TABLE).size(), 2u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RangeTableTest, ACursorKeepsItsPlaceWhateverElseReadsTheFile) {
  Save("Gen 1:29-3:2");
  Save("Gen 1:30-31");
  Save("Gen 1:31-2:3");
  RangeEntryCursor first(file, RANGE_TABLE, 31);
  RangeEntryCursor second(file, RANGE_TABLE, 30);
  std::array<char, 21> text{};
  std::vector<std::string> firstFound, secondFound;
  const auto step = [&](RangeEntryCursor& cursor, std::vector<std::string>& found) {
    if (cursor.Next(text) == 1) found.emplace_back(text.data());
    // Any other read of the file between two steps moves the file's current entry.
    RangeEntryCursor(file, WHOLE_CHAPTER_TABLE, 32).Next(std::span<char>());
  };
  for (int round = 0; round < 4; ++round) {
    step(first, firstFound);
    step(second, secondFound);
  }
  EXPECT_EQ(firstFound,
            (std::vector<std::string>{"Genesis 1:29-3:2", "Genesis 1:30-31", "Genesis 1:31-2:3"}));
  EXPECT_EQ(secondFound, (std::vector<std::string>{"Genesis 1:29-3:2", "Genesis 1:30-31"}));

  // The entry a cursor read last may go; the next step gives the entry after it.
  RangeEntryCursor third(file, RANGE_TABLE, 31);
  ASSERT_EQ(third.Next(text), 1);
  EXPECT_STREQ(text.data(), "Genesis 1:29-3:2");
  Delete("Gen 1:29-3:2");
  ASSERT_EQ(third.Next(text), 1);
  EXPECT_STREQ(text.data(), "Genesis 1:30-31");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RangeTableTest, TheTextIsCutToTheCallersBufferAndLeftAloneWithoutAnEntry) {
  Save("Gen 1:29-3:2");
  std::array<char, 8> small;
  small.fill('#');
  EXPECT_EQ(RangeEntryCursor(file, RANGE_TABLE, 29).Next(small), 1);
  EXPECT_STREQ(small.data(), "Genesis");
  small.fill('#');
  EXPECT_EQ(RangeEntryCursor(file, RANGE_TABLE, 28).Next(small), 0);
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(RangeEntryCursor(file, RANGE_TABLE, 29).Next(std::span<char>()), 1);
}

TEST_F(RangeTableTest, AFailedAddIsReported) {
  ASSERT_EQ(file.Index().mclose(), kIndexOk);
  EXPECT_FALSE(SaveRange(file, Reference("Gen 1:1-5")).ok());
  EXPECT_FALSE(SaveRange(file, Reference("Gen 1:31-2:1")).ok());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: Save Range Error: Add Range Failed",
                                             "Error: Save Range Error: Add Range Failed"}));
  boxes.clear();
  EXPECT_TRUE(DeleteRange(file, Reference("Gen 1:1-5")).ok())
      << "a file that is not open holds nothing";
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vellix
