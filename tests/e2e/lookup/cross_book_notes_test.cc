// Notes on a run of whole books or on a whole-chapter shape across books: found by ISTHEREANOTE and
// GETNOTELIST on every verse they cover, gone with their delete, and found in a file that stored
// them before they had range entries, once it is opened again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "lookup_fixture.h"
#include "passage_block.h"
#include "support/lock_holder.h"

namespace vellix {
namespace {

constexpr uint16_t kGenesis = 1, kExodus = 2, kLeviticus = 3, kNumbers = 4, kDeuteronomy = 5;

class CrossBookNotesTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC", "XYZ"});
    Save("ABC", "Lev 1:1-Num 36:13");
    Save("ABC", "Gen 2:1-Exod 2:25");
    Save("XYZ", "Gen 1:1-Exod 40:38");
  }
  // Empties both range tables of a file, as a file written before these notes got entries is.
  void DropRangeEntries(std::string_view name) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.NotePath(name).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM range_table; DELETE FROM whole_chapter_table;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
};

struct CrossBookCase {
  uint16_t book, chapter, verse;
  // GETNOTELIST's text, each reference cut to 20 characters; ISTHEREANOTE answers 1 exactly when
  // it is not empty.
  const char* list;
};

constexpr CrossBookCase kCases[] = {
    {kGenesis, 1, 1, "XYZ:Ge 1:1 - Exodus 40:3*"},
    {kGenesis, 2, 1, "ABC:Ge 2:1 - Exodus 2:25*XYZ:Ge 1:1 - Exodus 40:3*"},
    {kGenesis, 30, 4, "ABC:Ge 2:1 - Exodus 2:25*XYZ:Ge 1:1 - Exodus 40:3*"},
    {kExodus, 2, 25, "ABC:Ge 2:1 - Exodus 2:25*XYZ:Ge 1:1 - Exodus 40:3*"},
    {kExodus, 3, 1, "XYZ:Ge 1:1 - Exodus 40:3*"},
    {kExodus, 40, 38, "XYZ:Ge 1:1 - Exodus 40:3*"},
    {kLeviticus, 1, 1, "ABC:Lev 1:1 - Numbers 36*"},
    {kLeviticus, 14, 2, "ABC:Lev 1:1 - Numbers 36*"},
    {kNumbers, 36, 13, "ABC:Lev 1:1 - Numbers 36*"},
    {kDeuteronomy, 1, 1, ""},
};

void ExpectEveryCase(const char* when) {
  for (const CrossBookCase& c : kCases) {
    EXPECT_EQ(NoteList(c.book, c.chapter, c.verse), c.list)
        << when << ": " << c.book << " " << c.chapter << ":" << c.verse;
    EXPECT_EQ(IsThereANote(c.book, c.chapter, c.verse, 0), std::string(c.list).empty() ? 0 : 1)
        << when << ": " << c.book << " " << c.chapter << ":" << c.verse;
  }
}

TEST_F(CrossBookNotesTest, EveryVerseTheyCoverReportsThem) {
  ExpectEveryCase("saved");
  Delete("ABC", "Lev 1:1-Num 36:13");
  Delete("ABC", "Gen 2:1-Exod 2:25");
  Delete("XYZ", "Gen 1:1-Exod 40:38");
  for (const CrossBookCase& c : kCases) {
    EXPECT_EQ(IsThereANote(c.book, c.chapter, c.verse, 1), 0) << c.book << " " << c.chapter;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CrossBookNotesTest, AFileStoredWithoutTheirEntriesGetsThemWhenItIsOpened) {
  ASSERT_EQ(CLOSEFILES(0), 1);
  DropRangeEntries("abc");
  DropRangeEntries("xyz");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  ExpectEveryCase("opened again");
  Reopen();
  ExpectEveryCase("opened a second time, adding nothing twice");
  Delete("ABC", "Lev 1:1-Num 36:13");
  EXPECT_EQ(IsThereANote(kLeviticus, 14, 2, 1), 0) << "the entries added go with the note";
  EXPECT_TRUE(boxes.boxes.empty());
}

// A file another program holds the write lock of while it is opened cannot be mended then; its
// first write mends it, with no box, and no later registration needs to. Until then every call
// once missed the notes that lacked their entries.
TEST_F(CrossBookNotesTest, AFileLockedWhileItIsOpenedMissesNoNoteBeforeItsFirstWriteMendsIt) {
  ASSERT_EQ(CLOSEFILES(0), 1);
  DropRangeEntries("abc");
  DropRangeEntries("xyz");
  {
    LockHolder writer(folder.NotePath("abc"), "BEGIN IMMEDIATE;");
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.Lock());
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    EXPECT_EQ(writer.Release(), 0);
  }
  // Not mended while the other program wrote; until a write mends it, the notes that lack their
  // entries are read by their keys, so no call misses one.
  ExpectEveryCase("before the first write");
  EXPECT_EQ(NotesOf("Lev").Names(),
            (std::vector<std::string>{"ABC:Leviticus 1:1 - Numbers 36:13"}));
  EXPECT_EQ(NotesOf("Lev 5:3", nullptr, 99).Names(),
            (std::vector<std::string>{"ABC:Leviticus 1:1 - Numbers 36:13"}));
  const PassageBlock leviticus5 = MarksOf(kLeviticus, 5);
  ASSERT_FALSE(leviticus5.marks.empty());
  for (const VxVerseMark& mark : leviticus5.marks) EXPECT_EQ(mark.notes, 1) << mark.verse;
  Save("ABC", "Deut 2:1");
  ExpectEveryCase("after the first write");
  Reopen();
  ExpectEveryCase("opened again");
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

}  // namespace
}  // namespace vellix
