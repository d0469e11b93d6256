// The result of every operation, the data it copies and the current entry it leaves, as a table of
// short scripts run on a copy of one small note file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "indexlib/index_file.h"
#include "note_file_contents.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// RunStep turns each value into one call on the file. Its switch has no default and result starts
// as kIndexOk, so a new value without a case there would call nothing and still pass a step that
// expects kIndexOk.
enum class Op { kFind, kFirst, kNext, kAfter, kCsave, kRemove, kPrepadd, kAdd, kClose };

// The table is built before any file is open, so a script can't hold a reference that is known
// only while it runs. RunStep swaps this value for the real one just before the call.
constexpr std::uint32_t kCurrent = 0xC0C0C0C0;   // as ref: the file's currentRef() at that step
// Differs from a plain size of 0, which passes a non-null pointer to an empty buffer.
constexpr std::uint32_t kNoBuffer = 0xFFFFFFFF;  // as size: a null buffer with size 0

// Most rows fill these fields by position, so a field put in between would shift the meaning of
// the values after it. The flags at the end are set by name, and designated initializers must
// follow the declaration order.
struct Step {
  Op op;
  int index = 0;
  // Note steps use all 32 bits. For any other index RunStep keeps the low 16 bits, as a verse key
  // has two bytes.
  std::uint32_t key = 0;
  std::uint32_t ref = 0;
  std::string data = "";   // csave, add: the bytes stored
  // The after operation takes its buffer size from here too.
  std::uint32_t size = 0;  // find, first, next: the buffer's size, or kNoBuffer
  // A find that hits in a range table must state kIndexFoundKey here; first, next and after report
  // kIndexOk for a hit in the same tables.
  int result = kIndexOk;
  // find, first, next: the whole buffer afterwards, when given; it starts as dots.
  std::optional<std::string> read = std::nullopt;
  // Left out means unchecked, while 0 is a real expectation: it is the key of the summary record
  // and also what a closed file shows.
  std::optional<std::uint32_t> currentKey = std::nullopt;  // checked when given
  std::optional<std::uint32_t> currentRef = std::nullopt;
  // The three flags replace a pointer by null but leave the length beside it alone, so a row can
  // pair null with a size that is not 0.
  bool nullKey = false;
  bool nullData = false;
  bool nullBuffer = false;  // find, first, next: a null buffer with the size given
};

// The steps share one open file, so each starts from the current entry the step before it left.
// Cases share nothing and can be reordered or removed freely.
struct Case {
  const char* what;
  std::vector<Step> steps;
};

using std::string_literals::operator""s;

// The file every case starts from. Note keys chosen so that signed order would differ from the
// unsigned one; range entries added in this order, so their references are 1 to 5.
void FillTemplate(IndexFile& file) {
  // As signed numbers 0x80000000 and 0xFFFFFFFF would come before 0. The s suffix keeps the
  // written zero byte in the length: "note\0"s has 5 bytes, while a plain literal would stop at 4.
  const std::pair<std::uint32_t, std::string> notes[] = {
      {0, "S\0"s}, {0x00020001, "note\0"s}, {0x80000000, "mid\0"s}, {0xFFFFFFFF, "end\0"s}};
  for (const auto& [key, text] : notes) {
    const auto bytes = NoteKeyBytes(key);
    ASSERT_EQ(file.csave(kNoteIndex, bytes.data(), 0, text.data(), text.size()), kIndexOk);
  }
  // References run on across both range tables: verse 5 of index 2 gets 1 and 2, verse 7 gets 3,
  // verse 65535 gets 4, and verse 32 of index 3 gets 5. The cases below rely on these numbers.
  const std::tuple<int, std::uint16_t, const char*> entries[] = {
      {2, 5, "aaaa"}, {2, 5, "bbbb"}, {2, 7, "cccc"}, {2, 65535, "dddd"}, {3, 32, "eeee"}};
  for (const auto& [index, verse, data] : entries) {
    const auto bytes = VerseBytes(verse);
    // Must come before each add, since it puts the next free reference into currentRef(). An add
    // leaves its own reference there, so without this call "bbbb" would go in under verse 5 with
    // the reference of "aaaa" and fail as an existing entry.
    file.prepadd();
    ASSERT_EQ(file.add(index, bytes.data(), file.currentRef(), data, 4), kIndexOk);
  }
}

void RunStep(IndexFile& file, const Step& s, const std::string& where) {
  SCOPED_TRACE(where);
  const auto noteKey = NoteKeyBytes(s.key);
  const auto verseKey = VerseBytes(static_cast<std::uint16_t>(s.key));
  const void* key = s.nullKey ? nullptr : s.index == kNoteIndex ? noteKey.data() : verseKey.data();
  const std::uint32_t ref = s.ref == kCurrent ? file.currentRef() : s.ref;
  const void* data = s.nullData ? nullptr : s.data.data();
  const auto length = static_cast<std::uint32_t>(s.data.size());
  std::string buffer(s.size == kNoBuffer ? 0 : s.size, '.');
  void* out = s.size == kNoBuffer || s.nullBuffer ? nullptr : buffer.data();
  const std::uint32_t size = s.size == kNoBuffer ? 0 : s.size;
  int result = kIndexOk;
  switch (s.op) {
    case Op::kFind:
      result = file.find(s.index, key, 0, out, size);
      break;
    case Op::kFirst:
      result = file.first(s.index, out, size);
      break;
    case Op::kNext:
      result = file.next(s.index, out, size);
      break;
    case Op::kAfter:
      result = file.after(s.index, key, ref, out, size);
      break;
    case Op::kCsave:
      result = file.csave(s.index, key, 0, data, length);
      break;
    case Op::kRemove:
      result = file.remove(s.index, key, ref);
      break;
    case Op::kPrepadd:
      file.prepadd();
      result = file.lastError().ok() ? kIndexOk : file.lastError().cause();
      break;
    case Op::kAdd:
      result = file.add(s.index, key, ref, data, length);
      break;
    case Op::kClose:
      result = file.mclose();
      break;
  }
  EXPECT_EQ(result, s.result) << file.lastError().message();
  EXPECT_EQ(file.lastError().ok(), s.result == kIndexOk || s.result == kIndexFoundKey);
  if (!file.lastError().ok()) {
    EXPECT_NE(file.lastError().message().find(file.path()), std::string::npos)
        << "the message names the file: " << file.lastError().message();
  }
  if (s.read) {
    EXPECT_EQ(buffer, *s.read);
  }
  if (s.currentKey) {
    EXPECT_EQ(CurrentKeyOf(file), *s.currentKey);
  }
  if (s.currentRef) {
    EXPECT_EQ(file.currentRef(), *s.currentRef);
  }
}

// Values by position are op, index, key, ref, data, size, result, read, currentKey, currentRef,
// and those left out at the end keep their defaults. Expected text with a zero byte needs the s
// suffix, or "S\0.." would shrink to "S". The delete cases show that a removed entry still marks
// the position: after (5, 1) is removed, next goes on to (5, 2).
const Case kCases[] = {
    // find
    {"find a note copies its text and makes it current",
     {{Op::kFind, 1, 0x00020001, 0, "", 8, kIndexOk, "note\0..."s, 0x00020001, 0}}},
    {"find copies at most size bytes",
     {{Op::kFind, 1, 0x00020001, 0, "", 2, kIndexOk, "no", 0x00020001, 0}}},
    {"find with a null buffer and size 0 tests presence",
     {{Op::kFind, 1, 0xFFFFFFFF, 0, "", kNoBuffer, kIndexOk, std::nullopt, 0xFFFFFFFF, 0},
      {Op::kFind, 1, 12345, 0, "", kNoBuffer, kIndexNotFound}}},
    {"a missing note leaves the current entry",
     {{Op::kFind, 1, 0x80000000, 0, "", 0, kIndexOk, std::nullopt, 0x80000000, 0},
      {Op::kFind, 1, 0x00020002, 0, "", 8, kIndexNotFound, "........", 0x80000000, 0}}},
    {"find in a range table reports a hit as exactly 1, on the first entry under the key",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa", 5, 1},
      {Op::kFind, 3, 32, 0, "", 6, kIndexFoundKey, "eeee..", 32, 5}}},
    {"the two range tables are apart",
     {{Op::kFind, 2, 32, 0, "", 4, kIndexNotFound, "...."},
      {Op::kFind, 3, 5, 0, "", 4, kIndexNotFound, "....", 0, 0}}},
    {"find refuses what cannot be meant",
     {{Op::kFind, 0, 5, 0, "", 4, kIndexBadArgument},
      {Op::kFind, 4, 5, 0, "", 4, kIndexBadArgument},
      {.op = Op::kFind, .index = 1, .size = 4, .result = kIndexBadArgument, .nullKey = true}}},

    // first and next
    {"first note is the summary record; next follows unsigned key order to the end",
     {{Op::kFirst, 1, 0, 0, "", 4, kIndexOk, "S\0.."s, 0, 0},
      {Op::kNext, 1, 0, 0, "", 5, kIndexOk, "note\0"s, 0x00020001, 0},
      {Op::kNext, 1, 0, 0, "", 4, kIndexOk, "mid\0"s, 0x80000000, 0},
      {Op::kNext, 1, 0, 0, "", 4, kIndexOk, "end\0"s, 0xFFFFFFFF, 0},
      {Op::kNext, 1, 0, 0, "", 4, kIndexNotFound, "....", 0xFFFFFFFF, 0},
      {Op::kNext, 1, 0, 0, "", 4, kIndexNotFound}}},
    {"next after a found note reads the note after it",
     {{Op::kFind, 1, 0x00020001, 0, "", 0, kIndexOk},
      {Op::kNext, 1, 0, 0, "", 4, kIndexOk, "mid\0"s, 0x80000000, 0}}},
    {"next crosses from one key to the next, entries under a key in the order added",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa", 5, 1},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "bbbb", 5, 2},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "cccc", 7, 3},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "dddd", 65535, 4},
      {Op::kNext, 2, 0, 0, "", 4, kIndexNotFound, "....", 65535, 4}}},
    {"after reads past the entry given, whatever is current, and makes its row current",
     {{Op::kFind, 3, 32, 0, "", 4, kIndexFoundKey, "eeee", 32, 5},
      {Op::kAfter, 2, 5, 1, "", 4, kIndexOk, "bbbb", 5, 2},
      {Op::kAfter, 2, 5, 2, "", 4, kIndexOk, "cccc", 7, 3},
      {Op::kAfter, 2, 6, 0, "", 4, kIndexOk, "cccc", 7, 3},
      {Op::kAfter, 2, 65535, 4, "", 4, kIndexNotFound, "....", 7, 3},
      {Op::kAfter, 1, 0x00020001, 0, "", 4, kIndexOk, "mid\0"s, 0x80000000, 0},
      {Op::kAfter, 4, 5, 0, "", 4, kIndexBadArgument},
      {.op = Op::kAfter, .index = 2, .size = 4, .result = kIndexBadArgument, .nullKey = true}}},
    {"first of a range table",
     {{Op::kFirst, 2, 0, 0, "", 4, kIndexOk, "aaaa", 5, 1},
      {Op::kFirst, 3, 0, 0, "", kNoBuffer, kIndexOk, std::nullopt, 32, 5}}},
    {"first of an empty index",
     {{Op::kRemove, 3, 32, 5},
      {Op::kFirst, 3, 0, 0, "", 4, kIndexNotFound},
      {Op::kFirst, 4, 0, 0, "", 4, kIndexBadArgument}}},
    {"next with nothing of the index current",
     {{Op::kNext, 2, 0, 0, "", 4, kIndexNotFound},
      {Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey},
      {Op::kNext, 3, 0, 0, "", 4, kIndexNotFound},
      {Op::kNext, 1, 0, 0, "", 4, kIndexNotFound, "....", 5, 1},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "bbbb", 5, 2}}},
    {"a null buffer is refused unless its size is 0",
     {{.op = Op::kFind, .index = 1, .size = 4, .result = kIndexBadArgument, .nullBuffer = true},
      {Op::kFirst, 1, 0, 0, "", 0, kIndexOk},
      {.op = Op::kNext,
       .index = 1,
       .size = 1,
       .result = kIndexBadArgument,
       .currentKey = 0,
       .nullBuffer = true},
      {.op = Op::kFirst, .index = 2, .size = 4, .result = kIndexBadArgument, .nullBuffer = true},
      {Op::kNext, 1, 0, 0, "", kNoBuffer, kIndexOk, std::nullopt, 0x00020001}}},

    // delete
    {"delete of the current entry, then next reads the entry after it",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa", 5, 1},
      {Op::kRemove, 2, 5, kCurrent, "", 0, kIndexOk, std::nullopt, 5, 1},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "bbbb", 5, 2},
      {Op::kRemove, 2, 5, kCurrent},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "cccc", 7, 3},
      {Op::kFind, 2, 5, 0, "", 4, kIndexNotFound}}},
    {"delete of the entry after the current one, then next skips it",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey},
      {Op::kRemove, 2, 5, 2},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "cccc", 7, 3}}},
    {"delete of the current note, then next",
     {{Op::kFind, 1, 0x80000000, 0, "", 0, kIndexOk},
      {Op::kRemove, 1, 0x80000000},
      {Op::kNext, 1, 0, 0, "", 4, kIndexOk, "end\0"s, 0xFFFFFFFF, 0},
      {Op::kFind, 1, 0x80000000, 0, "", 0, kIndexNotFound}}},
    {"delete of what is not there",
     {{Op::kRemove, 1, 7, 0, "", 0, kIndexNotFound},
      {Op::kRemove, 2, 5, 9, "", 0, kIndexNotFound},
      {Op::kRemove, 2, 6, 1, "", 0, kIndexNotFound},
      {Op::kRemove, 3, 32, 1, "", 0, kIndexNotFound}}},
    {"a note's reference is not looked at by delete",
     {{Op::kRemove, 1, 0x00020001, 77}, {Op::kFind, 1, 0x00020001, 0, "", 0, kIndexNotFound}}},
    {"delete refuses what cannot be meant",
     {{Op::kRemove, 4, 5, 1, "", 0, kIndexBadArgument},
      {.op = Op::kRemove, .index = 2, .ref = 1, .result = kIndexBadArgument, .nullKey = true}}},

    // csave
    {"csave of a new key adds a note",
     {{Op::kFind, 1, 0x00010001, 0, "", 0, kIndexNotFound},
      {Op::kCsave, 1, 0x00010001, 0, "new\0"s},
      {Op::kFind, 1, 0x00010001, 0, "", 6, kIndexOk, "new\0.."s}}},
    {"csave of an existing key replaces the note, and does not move the current entry",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa", 5, 1},
      {Op::kCsave, 1, 0x00020001, 0, "x\0"s, 0, kIndexOk, std::nullopt, 5, 1},
      {Op::kFind, 1, 0x00020001, 0, "", 5, kIndexOk, "x\0..."s}}},
    {"csave of no bytes stores an empty note",
     {{.op = Op::kCsave, .index = 1, .key = 9, .nullData = true},
      {Op::kFind, 1, 9, 0, "", 3, kIndexOk, "..."}}},
    {"csave refuses what cannot be meant",
     {{Op::kCsave, 2, 5, 0, "abcd", 0, kIndexBadArgument},
      {.op = Op::kCsave, .index = 1, .data = "x", .result = kIndexBadArgument, .nullKey = true},
      {.op = Op::kCsave,
       .index = 1,
       .key = 9,
       .data = "x",
       .result = kIndexBadArgument,
       .nullData = true}}},

    // prepadd and add
    {"prepadd hands out the reference after the largest; add keeps entries in added order",
     {{Op::kPrepadd, 0, 0, 0, "", 0, kIndexOk, std::nullopt, std::nullopt, 6},
      {Op::kAdd, 2, 5, kCurrent, "ffff", 0, kIndexOk, std::nullopt, 5, 6},
      {Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa", 5, 1},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "bbbb", 5, 2},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "ffff", 5, 6},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "cccc", 7, 3}}},
    {"a reference given to add counts for the next prepadd",
     {{Op::kAdd, 3, 40, 100, "gggg", 0, kIndexOk, std::nullopt, 40, 100},
      {Op::kPrepadd, 0, 0, 0, "", 0, kIndexOk, std::nullopt, 40, 101}}},
    {"prepadd does not move the position next continues from",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey},
      {Op::kPrepadd, 0, 0, 0, "", 0, kIndexOk, std::nullopt, 5, 6},
      {Op::kNext, 2, 0, 0, "", 4, kIndexOk, "bbbb", 5, 2}}},
    {"add of an existing entry fails and leaves it",
     {{Op::kAdd, 2, 5, 1, "zzzz", 0, kIndexEntryExists},
      {Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey, "aaaa"},
      {Op::kAdd, 3, 5, 1, "zzzz", 0, kIndexOk, std::nullopt, 5, 1}}},
    {"add refuses what cannot be meant",
     {{Op::kAdd, 1, 5, 9, "abcd", 0, kIndexBadArgument},
      {Op::kAdd, 2, 5, 9, "abc", 0, kIndexBadArgument},
      {Op::kAdd, 2, 5, 9, "abcde", 0, kIndexBadArgument},
      {.op = Op::kAdd,
       .index = 2,
       .key = 5,
       .ref = 9,
       .data = "abcd",
       .result = kIndexBadArgument,
       .nullData = true},
      {.op = Op::kAdd,
       .index = 2,
       .ref = 9,
       .data = "abcd",
       .result = kIndexBadArgument,
       .nullKey = true}}},

    // a closed file
    {"every operation on a closed file fails as not open",
     {{Op::kFind, 2, 5, 0, "", 4, kIndexFoundKey},
      {Op::kClose, 0, 0, 0, "", 0, kIndexOk, std::nullopt, 0, 0},
      {Op::kClose, 0, 0, 0, "", 0, kIndexNotOpen},
      {Op::kFind, 1, 0, 0, "", 4, kIndexNotOpen},
      {Op::kFirst, 1, 0, 0, "", 4, kIndexNotOpen},
      {Op::kNext, 2, 0, 0, "", 4, kIndexNotOpen},
      {Op::kCsave, 1, 3, 0, "x", 0, kIndexNotOpen},
      {Op::kRemove, 1, 0, 0, "", 0, kIndexNotOpen},
      {Op::kAdd, 2, 5, 9, "abcd", 0, kIndexNotOpen},
      {Op::kPrepadd, 0, 0, 0, "", 0, kIndexNotOpen, std::nullopt, 0, 0},
      {Op::kFind, 9, 0, 0, "", 4, kIndexNotOpen}}},
};

// The template is built once through the library and then copied byte for byte, so that changes
// made by one case can't reach another.
TEST(IndexOperationsTest, ResultsCopiedDataAndCurrentEntry) {
  ScratchFolder folder;
  const std::string templatePath = folder.Path("template.vxn");
  {
    IndexFile file;
    ASSERT_EQ(file.create(templatePath, 'S', 1, kNoteFileIndexes), kIndexOk)
        << file.lastError().message();
    // One transaction holds all nine writes. It is declared after the file so that it ends first,
    // and both are gone before the bytes are read below.
    WriteScope scope(file);
    FillTemplate(file);
    // Without the commit the scope would roll back on leaving the block, and each case would start
    // from an empty file.
    ASSERT_TRUE(scope.Commit().ok());
  }
  const std::string bytes = ReadFile(templatePath);
  int number = 0;
  for (const Case& c : kCases) {
    const std::string path = folder.Path("case" + std::to_string(++number) + ".vxn");
    WriteFile(path, bytes);
    // A new object for each case, so nothing is current when its first step runs.
    IndexFile file;
    // An ASSERT, since the steps mean nothing on a file that did not open; it ends the whole test
    // and not just this case.
    ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk) << file.lastError().message();
    EXPECT_EQ(file.status(), 'O');
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      RunStep(file, c.steps[i], std::string(c.what) + ", step " + std::to_string(i + 1));
    }
  }
}

// Entries another program wrote that no caller can have meant (a key outside its width, range data
// not 4 bytes long): find, first and next pass over them, so no cut key reads as another's.
// A new note file at path to which another program has added rows (sql), then opened in file.
void OpenWithRowsOfAnotherProgram(const std::string& path, const char* sql, IndexFile& file) {
  {
    IndexFile made;
    ASSERT_EQ(made.create(path, 'S', 1, kNoteFileIndexes), kIndexOk);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
}

TEST(IndexOperationsTest, LookupsPassOverEntriesNoCallerCanHaveWritten) {
  ScratchFolder folder;
  IndexFile file;
  OpenWithRowsOfAnotherProgram(
      folder.Path("n.vxn"),
      "INSERT INTO note_records VALUES(-1, x'00'), (5, x'00'), (4294967301, x'00');"
      "INSERT INTO range_table VALUES(-3, 1, x'05000000'), (3, 2, x'050000'),"
      " (3, 3, x'05000000'), (65539, 4, x'05000000'), (4, 5, x'0500000000');",
      file);
  if (testing::Test::HasFatalFailure()) return;
  const auto walk = [&](int index) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (int at = file.first(index, nullptr, 0); at == kIndexOk;
         at = file.next(index, nullptr, 0)) {
      seen.emplace_back(CurrentKeyOf(file), file.currentRef());
    }
    return seen;
  };
  using Seen = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(walk(kNoteIndex), (Seen{{5, 0}}));
  EXPECT_EQ(walk(kRangeTableIndex), (Seen{{3, 3}}));
  EXPECT_EQ(file.find(kRangeTableIndex, VerseBytes(3).data(), 0, nullptr, 0), kIndexFoundKey);
  EXPECT_EQ(file.currentRef(), 3u) << "the 3-byte entry before it is passed over";
  EXPECT_EQ(file.find(kRangeTableIndex, VerseBytes(4).data(), 0, nullptr, 0), kIndexNotFound);
}

// The entries scanEntries gives under a verse are those of sound references and 4 bytes of data
// naming a note record, by reference; a reference outside 32 bits or not a number names none.
TEST(IndexOperationsTest, AScanOfEntriesPassesOverReferencesNoCallerCanHaveWritten) {
  ScratchFolder folder;
  IndexFile file;
  OpenWithRowsOfAnotherProgram(folder.Path("n.vxn"),
                               "INSERT INTO note_records VALUES(5, x'00'), (6, x'00'), (7, x'00'),"
                               " (8, x'00'), (9, x'00');"
                               "INSERT INTO whole_chapter_table VALUES(3, -1, x'05000000'),"
                               " (3, 4294967296, x'06000000'), (3, 'x', x'07000000'),"
                               " (3, 2.5, x'08000000'), (3, 7, x'09000000'),"
                               " (3, 8, x'0900000000'), (3, 9, x'0A000000'), (4, 1, x'05000000');",
                               file);
  if (testing::Test::HasFatalFailure()) return;
  std::vector<std::uint32_t> keys;
  ASSERT_EQ(file.scanEntries(kWholeChapterIndex, 3,
                             [&](const unsigned char* data) { keys.push_back(data[0]); }),
            kIndexOk);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{8, 9}));
}

// One file object goes through a failed open, refused creates, a good create and a reopen. The
// order matters: the path must stay unused until the create that succeeds.
TEST(IndexOperationsTest, OpenAndCreateResults) {
  ScratchFolder folder;
  const std::string path = folder.Path("n.vxn");
  IndexFile file;
  IndexFile::setup(80);
  EXPECT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexNotFound);
  EXPECT_EQ(file.status(), 0);
  EXPECT_EQ(file.find(1, NoteKeyBytes(0).data(), 0, nullptr, 0), kIndexNotOpen);
  EXPECT_TRUE(folder.Names().empty()) << "open never creates";

  // Differs from kNoteFileIndexes in a single number, 9 for 10 in the second entry, while the next
  // list only adds a fourth index. Both must be refused, so the list has to match exactly.
  const IndexDescriptor other[] = {{1, 5, 0}, {2, 9, 0}, {3, 10, 0}, {0, 0, 0}};
  const IndexDescriptor longer[] = {{1, 5, 0}, {2, 10, 0}, {3, 10, 0}, {4, 10, 0}, {0, 0, 0}};
  EXPECT_EQ(file.create(path, 'S', 1, other), kIndexBadArgument);
  EXPECT_EQ(file.create(path, 'S', 1, longer), kIndexBadArgument);
  EXPECT_EQ(file.create(path, 'S', 1, nullptr), kIndexBadArgument);
  EXPECT_EQ(file.create("", 'S', 1, kNoteFileIndexes), kIndexBadArgument);
  // Read as a C string this path would end at the zero byte and name n.vxn, so the check for an
  // empty folder below would catch a file made there.
  EXPECT_EQ(file.create(path + '\0' + "x", 'S', 1, kNoteFileIndexes), kIndexBadArgument);
  EXPECT_TRUE(folder.Names().empty());

  ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes), kIndexOk) << file.lastError().message();
  file.newsetup(1, 2);
  file.newsetup(2, 3);
  EXPECT_EQ(file.status(), 'O');
  EXPECT_EQ(file.first(1, nullptr, 0), kIndexNotFound) << "a new file is empty";
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"n.vxn"}) << "no journal beside it";
  const auto key = NoteKeyBytes(0);
  // The text has 15 characters, and the 16th byte stored is its terminator, which lets the string
  // comparison further down work. With no scope open the write commits by itself, so the second
  // file object can read it.
  ASSERT_EQ(file.csave(1, key.data(), 0, "^^~ABC~@@<0<>0>", 16), kIndexOk);

  // Opening the open file block again starts afresh on the same file.
  ASSERT_EQ(file.find(1, key.data(), 0, nullptr, 0), kIndexOk);
  ASSERT_EQ(file.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
  EXPECT_EQ(file.next(1, nullptr, 0), kIndexNotFound) << "nothing is current after an open";
  // A refused open also gives up the file that was open before, which is why the status is 0
  // afterwards.
  EXPECT_EQ(file.open(path, 'S', 2, other), kIndexBadArgument);
  EXPECT_EQ(file.status(), 0);

  IndexFile second;
  EXPECT_EQ(second.create(path, 'S', 1, kNoteFileIndexes), kIndexFailed) << "never overwrites";
  EXPECT_NE(second.lastError().message().find("exists"), std::string::npos);
  // Opening after the failed create, and finding the first object's note, shows that the create
  // left the existing contents alone.
  ASSERT_EQ(second.open(path, 'S', 2, kNoteFileIndexes), kIndexOk);
  char text[20] = {};
  EXPECT_EQ(second.find(1, key.data(), 0, text, sizeof text), kIndexOk);
  EXPECT_STREQ(text, "^^~ABC~@@<0<>0>");
}

// The create given a first record stores it in the transaction that writes the tables: the
// file's change counter (bytes 24 to 27 of its header) says one commit made it.
TEST(IndexOperationsTest, ACreateWithARecordCommitsItWithTheTables) {
  ScratchFolder folder;
  const std::string path = folder.Path("n.vxn");
  const auto key = NoteKeyBytes(0);
  IndexFile file;
  // A first record needs both its key and its data. Either one null with a size of 2 is refused
  // before anything is written to the folder.
  EXPECT_EQ(file.create(path, 'S', 1, kNoteFileIndexes, nullptr, "x", 2), kIndexBadArgument);
  EXPECT_EQ(file.create(path, 'S', 1, kNoteFileIndexes, key.data(), nullptr, 2), kIndexBadArgument);
  EXPECT_TRUE(folder.Names().empty());

  ASSERT_EQ(file.create(path, 'S', 1, kNoteFileIndexes, key.data(), "^^~ABC~@@<0<>0>", 16),
            kIndexOk)
      << file.lastError().message();
  char text[20] = {};
  EXPECT_EQ(file.find(1, key.data(), 0, text, sizeof text), kIndexOk);
  EXPECT_STREQ(text, "^^~ABC~@@<0<>0>");
  EXPECT_EQ(file.next(1, nullptr, 0), kIndexNotFound) << "the one record";
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"n.vxn"}) << "no journal beside it";
  // SQLite stores the counter with its high byte first, so these four bytes are the number 1; a
  // separate commit for the record would have raised it to 2. The length of 4 is needed because
  // the text begins with zero bytes.
  EXPECT_EQ(ReadFile(path).substr(24, 4), std::string("\0\0\0\1", 4));

  IndexFile second;
  EXPECT_EQ(second.create(path, 'S', 1, kNoteFileIndexes, key.data(), "x", 2), kIndexFailed)
      << "never overwrites";
  // The first object still has the file open while the second create fails, and it must go on
  // reading its own record and not the "x".
  EXPECT_EQ(file.find(1, key.data(), 0, text, sizeof text), kIndexOk);
  EXPECT_STREQ(text, "^^~ABC~@@<0<>0>");
}

}  // namespace
}  // namespace vellix
