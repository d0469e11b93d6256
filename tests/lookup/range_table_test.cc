// SaveRange, DeleteRange and FindRangeEntry on a real note file.
#include "lookup/range_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "notes/note_file.h"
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
    ASSERT_TRUE(SaveRange(file, reference).ok()) << reference;
    ASSERT_TRUE(scope.Commit().ok());
  }
  void Delete(const std::string& reference) {
    WriteScope scope(file.Index());
    ASSERT_TRUE(DeleteRange(file, reference).ok()) << reference;
    ASSERT_TRUE(scope.Commit().ok());
  }
  // The reference texts FindRangeEntry gives under verse, first and then next until it stops.
  std::vector<std::string> Under(VerseIndex verse, int table) {
    std::vector<std::string> found;
    std::array<char, 21> text{};
    for (int mode = kFindFirstEntry; FindRangeEntry(file, verse, text, mode, table) == 1;
         mode = kFindNextEntry) {
      found.emplace_back(text.data());
    }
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

TEST_F(RangeTableTest, TheTextIsCutToTheCallersBufferAndLeftAloneWithoutAnEntry) {
  Save("Gen 1:29-3:2");
  std::array<char, 8> small;
  small.fill('#');
  EXPECT_EQ(FindRangeEntry(file, 29, small, kFindFirstEntry, RANGE_TABLE), 1);
  EXPECT_STREQ(small.data(), "Genesis");
  small.fill('#');
  EXPECT_EQ(FindRangeEntry(file, 28, small, kFindFirstEntry, RANGE_TABLE), 0);
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(FindRangeEntry(file, 29, std::span<char>(), kFindFirstEntry, RANGE_TABLE), 1);
}

TEST_F(RangeTableTest, AFailedAddIsReported) {
  ASSERT_EQ(file.Index().mclose(), kIndexOk);
  EXPECT_FALSE(SaveRange(file, "Gen 1:1-5").ok());
  EXPECT_FALSE(SaveRange(file, "Gen 1:31-2:1").ok());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: Save Range Error: Add Range Failed",
                                             "Error: Save Range Error: Add Range Failed"}));
  boxes.clear();
  EXPECT_TRUE(DeleteRange(file, "Gen 1:1-5").ok()) << "a file that is not open holds nothing";
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vellix
