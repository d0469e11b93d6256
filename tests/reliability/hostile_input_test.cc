// What a careless or hostile host may hand the library: texts far past every buffer, names that
// try to leave the notes folder, every byte value, notes at the read block's edge, a list of
// note files of 100,000 characters, a verse under 500 notes. Each gets its refusal or its
// ordinary answer; nothing stored is lost and nothing is read or written out of bounds (the
// sanitizer build checks the latter).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "e2e/lookup/passage_block.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"
#include "range_entry_model.h"
#include "support/quit_handler_recorder.h"

namespace vellix {
namespace {

std::string EveryByte() {
  std::string bytes;
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

class HostileInputTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC"});
    Save("ABC", "Gen 1:1", "kept");
    Save("ABC", "Gen 1:29-3:2", "kept range");
    boxes.Clear();
    stored = Contents();
  }
  NoteFileContents Contents() const {
    NoteFileContents contents;
    EXPECT_EQ(ReadContents(folder.NotePath("abc"), contents), "");
    return contents;
  }
  // FINDTEXT with the request in a buffer of its own, 25 bytes at least.
  static int16_t Find(const std::string& search, const std::string& request, uint16_t mode,
                      uint16_t matchCase, std::string* result = nullptr) {
    std::vector<char> noteRef(std::max<std::size_t>(request.size() + 1, 25), '\0');
    request.copy(noteRef.data(), request.size());
    const int16_t found = FINDTEXT(search.c_str(), noteRef.data(), mode, matchCase);
    if (result != nullptr) *result = noteRef.data();
    return found;
  }

  // Runs the statements on abc in one transaction, as another program (the sqlite3 shell, say)
  // would, with the note files closed; then opens them again.
  void AlterAsAnotherProgram(const std::vector<std::string>& statements) {
    ASSERT_EQ(CLOSEFILES(0), 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.NotePath("abc").c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN;";
    for (const std::string& statement : statements) sql += statement + ";";
    sql += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_EQ(OPENFILES(host.Window()), 1);
  }

  NoteFileContents stored;
};

// A note key as the SQL literal of the 4 bytes a range entry stores: x'1D003A00'.
std::string EntryData(std::uint32_t key) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string literal = "x'";
  for (int byte = 0; byte < 4; ++byte) {
    literal += kDigits[key >> (8 * byte + 4) & 0xF];
    literal += kDigits[key >> (8 * byte) & 0xF];
  }
  return literal + "'";
}

std::uint32_t KeyOfVerses(std::uint16_t first, std::uint16_t last) {
  return static_cast<std::uint32_t>(last) << 16 | first;
}

// How many notes cover each verse of a chapter, from its marks.
std::vector<int> CoveringCounts(const PassageBlock& marks) {
  std::vector<int> counts;
  for (const VxVerseMark& mark : marks.marks) counts.push_back(mark.notes);
  return counts;
}

// One export given a text far longer than what it keeps: the result and the box its refusal gives
// ("" for a refusal without a box).
struct OversizedCase {
  std::string name;
  std::function<std::int64_t(const std::string& text)> call;
  std::int64_t refused;
  std::string why;
};

TEST_F(HostileInputTest, TextsFarPastTheirBuffersAreRefusedWithAShortMessage) {
  const std::string longRequest = "ABC Gen 1:1";
  const std::vector<OversizedCase> cases = {
      {"GETNOTE request",
       [](const std::string& t) {
         uint16_t zero = 7, flag = 7;
         const VxHandle block = GETNOTE(("ABC Gen 1:1" + t).c_str(), &zero, &flag);
         return static_cast<std::int64_t>(block) + (zero == 7 && flag == 7 ? 0 : 100);
       },
       0, "longer than 149 characters"},
      {"SAVENOTE request",
       [](const std::string& t) { return SAVENOTE(("ABC Gen 1:1" + t).c_str(), "lost?"); }, 0,
       "longer than 149 characters"},
      {"DELETENOTE request",
       [](const std::string& t) { return DELETENOTE(("ABC Gen 1:1" + t).c_str()); }, 0,
       "longer than 149 characters"},
      {"FINDTEXT request, one note",
       [](const std::string& t) { return Find("kept", "ABC Gen 1:1" + t, 1, 0); }, -1, ""},
      {"FINDTEXT request, one file",
       [](const std::string& t) { return Find("kept", "ABC" + t, 3, 0); }, 0, ""},
      {"FINDTEXT search", [](const std::string& t) { return Find("kept" + t, "ABC", 3, 0); }, -1,
       ""},
      {"CREATNOTEFILE name",
       [](const std::string& t) {
         std::string name = "n" + t;
         const std::uint16_t result = CREATNOTEFILE(name.data());
         return result + (name == "n" + t ? 0 : 100);
       },
       0, "longer than 159 characters"},
      {"GETSUMMARY name", [](const std::string& t) { return GETSUMMARY(("n" + t).c_str()); }, 0,
       "longer than 159 characters"},
      {"SAVESUMMARYINFO name",
       [](const std::string& t) {
         SaveSummary("n" + t, "^^~NNN~@@<0<>0>");
         return 0;
       },
       0, "longer than 159 characters"},
      {"INITDATABASE path",
       [this](const std::string& t) {
         const std::uint16_t count = INITDATABASE((folder.ConfigPath() + t).c_str(), host.Window());
         INITDATABASE(folder.ConfigPath().c_str(), host.Window());
         OPENFILES(host.Window());
         return count;
       },
       0, "longer than 128 characters"},
      {"notes folder in the configuration",
       [this](const std::string& t) {
         const std::string config = folder.ConfigText();
         WriteFile(folder.ConfigPath(), "[Path]\nNotes=" + folder.NotesDir() +
                                            std::string(t.size(), 'd') +
                                            "\n[Annotation Files]\nNotesToView=abc\n");
         const std::uint16_t count = INITDATABASE(folder.ConfigPath().c_str(), host.Window());
         const bool unchanged = folder.ConfigText().find("NotesToView=abc\n") != std::string::npos;
         WriteFile(folder.ConfigPath(), config);
         INITDATABASE(folder.ConfigPath().c_str(), host.Window());
         OPENFILES(host.Window());
         return count + (unchanged ? 0 : 100);
       },
       0, "longer than 127 characters"},
  };
  const std::vector<std::string> before = folder.Scratch().Names();
  for (const std::size_t length : {std::size_t{160}, std::size_t{4096}, std::size_t{100000}}) {
    const std::string padding(length, ' ');
    for (const OversizedCase& c : cases) {
      SCOPED_TRACE(c.name + ", " + std::to_string(length) + " more characters");
      boxes.Clear();
      EXPECT_EQ(c.call(padding), c.refused);
      if (c.why.empty()) {
        EXPECT_TRUE(boxes.boxes.empty());
      } else {
        ASSERT_EQ(boxes.boxes.size(), 1u) << testing::PrintToString(boxes.Texts());
        EXPECT_NE(boxes.boxes[0].text.find(c.why), std::string::npos) << boxes.boxes[0].text;
        EXPECT_LT(boxes.boxes[0].text.size(), 400u) << "the text is not copied whole";
      }
    }
  }
  EXPECT_EQ(folder.Scratch().Names(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.NotesDir()),
                          std::filesystem::directory_iterator()),
            1)
      << "the notes folder holds abc alone";
  EXPECT_EQ(Contents(), stored);
}

TEST_F(HostileInputTest, NamesThatReachOutsideTheNotesFolderReachNothing) {
  const std::string outside = folder.Scratch().Path("outside");
  const std::string absolute = folder.Scratch().Path("absolute");
  const std::vector<std::string> names = {"..",          "../outside", "../../../../../../tmp/x",
                                          absolute,      "/",          "sub/../abc",
                                          "..\\outside", "abc/",       "./abc"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    boxes.Clear();
    std::string buffer = name;
    EXPECT_EQ(CREATNOTEFILE(buffer.data()), 0);
    EXPECT_EQ(buffer, name);
    EXPECT_EQ(GETSUMMARY(name.c_str()), 0);
    SaveSummary(name, "^^~OUT~@@<0<>0>");
    ASSERT_EQ(boxes.boxes.size(), 3u);
    for (const RecordedBox& box : boxes.boxes) {
      EXPECT_NE(box.text.find("is refused"), std::string::npos) << box.text;
    }
  }
  // The same names in the list of note files are refused, kept for the user, and never opened.
  std::string list;
  for (const std::string& name : names) list += name + ",";
  boxes.Clear();
  OpenList(list + "abc");
  EXPECT_EQ(host.Slots().size(), 1u);
  EXPECT_EQ(boxes.boxes.size(), 2 * names.size());
  EXPECT_NE(folder.ConfigText().find(list + "abc"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_FALSE(std::filesystem::exists(absolute));
  EXPECT_EQ(folder.Scratch().Names(), (std::vector<std::string>{"host.ini", "notes"}));
  EXPECT_EQ(Contents(), stored);
}

TEST_F(HostileInputTest, EveryByteValueIsStoredAndSearchedAsItIs) {
  const std::string bytes = EveryByte();
  ASSERT_EQ(SAVENOTE("ABC Gen 1:2", bytes.c_str()), 1);
  EXPECT_EQ(NoteText("ABC Gen 1:2"), bytes);
  // Every byte is found where it is; without regard to case only a-z and A-Z meet.
  for (int c = 1; c < 256; ++c) {
    const std::string search(1, static_cast<char>(c));
    EXPECT_EQ(Find(search, "ABC Gen 1:2", 1, 1), c - 1) << c;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const int folded = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    EXPECT_EQ(Find(search, "ABC Gen 1:2", 1, 0), (letter ? folded : c) - 1) << c;
  }
  std::string hit;
  EXPECT_EQ(Find(bytes, "ABC", 3, 0, &hit), 0);
  EXPECT_EQ(hit, "ABC:Genesis 1:2");
  // Any byte separates the code from the reference.
  for (int c = 1; c < 256; ++c) {
    const std::string request = std::string("ABC") + static_cast<char>(c) + "Gen 1:2";
    EXPECT_EQ(NoteText(request), bytes) << c;
  }
  // Every byte as a reference, alone and all together: each is refused or saved, and what is
  // saved is read back and deleted under the same request.
  std::vector<std::string> references = {bytes.substr(0, 145), bytes.substr(110)};
  for (int c = 1; c < 256; ++c) references.emplace_back(1, static_cast<char>(c));
  for (const std::string& reference : references) {
    const std::string request = "ABC " + reference;
    boxes.Clear();
    if (SAVENOTE(request.c_str(), "odd") == 1) {
      EXPECT_EQ(NoteText(request), "odd") << request;
      EXPECT_EQ(DELETENOTE(request.c_str()), 1) << request;
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_NE(boxes.boxes[0].text.find("names no passage"), std::string::npos);
    }
  }
  // A summary of every byte reads back whole.
  SaveSummary("abc", bytes);
  EXPECT_EQ(TakeBlockText(GETSUMMARY("abc")), bytes);
  SaveSummary("abc", "^^~ABC~@@<0<>0>");
  // File names of every byte but the separators: each file is made under the name given, inside
  // the notes folder, with a code of its first three characters.
  for (std::size_t first = 0; first < bytes.size(); first += 60) {
    std::string name;
    for (const char c : bytes.substr(first, 60)) {
      if (c != '/' && c != '\\') name += c;
    }
    std::string buffer = name;
    ASSERT_EQ(CREATNOTEFILE(buffer.data()), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.NotePath(name)));
    const std::string summary = TakeBlockText(GETSUMMARY(name.c_str()));
    EXPECT_EQ(summary.substr(0, 3), "^^~");
    EXPECT_EQ(summary.substr(6), "~@@<0<>0>");
  }
  EXPECT_EQ(folder.Scratch().Names(), (std::vector<std::string>{"host.ini", "notes"}));
  NoteFileContents contents = Contents();
  contents.notes.erase(2 | 2 << 16);
  EXPECT_EQ(contents, stored);
}

TEST_F(HostileInputTest, NotesAndSummariesAtTheReadBlocksEdge) {
  std::string longest(29999, 'x');
  longest.back() = 'Z';
  ASSERT_EQ(SAVENOTE("ABC Gen 1:3", longest.c_str()), 1);
  EXPECT_EQ(Find("z", "ABC Gen 1:3", 1, 0), 29998);
  EXPECT_EQ(Find("z", "ABC Gen 1:3", 2, 0), -1);
  std::string hit;
  EXPECT_EQ(Find("xZ", "ABC", 3, 1, &hit), 29997);
  EXPECT_EQ(hit, "ABC:Genesis 1:3");
  SaveSummary("abc", longest);
  EXPECT_EQ(TakeBlockText(GETSUMMARY("abc")), longest);
  SaveSummary("abc", "^^~ABC~@@<0<>0>");
  for (const std::size_t length : {std::size_t{30000}, std::size_t{100000}}) {
    SCOPED_TRACE(length);
    const std::string tooLong(length, 'y');
    boxes.Clear();
    EXPECT_EQ(SAVENOTE("ABC Gen 1:3", tooLong.c_str()), 0);
    SaveSummary("abc", tooLong);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const RecordedBox& box : boxes.boxes) {
      EXPECT_NE(box.text.find("at most 29999 characters"), std::string::npos) << box.text;
    }
    EXPECT_EQ(NoteText("ABC Gen 1:3"), longest);
    EXPECT_EQ(TakeBlockText(GETSUMMARY("abc")), "^^~ABC~@@<0<>0>");
  }
}

TEST_F(HostileInputTest, AListOfNoteFilesOfAHundredThousandCharactersIsReadWhole) {
  const std::string hostLines = NoteSetFolder::HostLines();
  // Names of files that are gone, then one that is there: the list is checked to its end.
  std::string list;
  for (int i = 0; list.size() < 100000; ++i) list += "gone" + std::to_string(i) + ",";
  list += "abc";
  folder.WriteConfig(list);
  EXPECT_EQ(INITDATABASE(folder.ConfigPath().c_str(), host.Window()), 1);
  EXPECT_EQ(folder.ConfigText(), hostLines + "[Path]\nNotes=" + folder.NotesDir() +
                                     "\n\n[Annotation Files]\nNotesToView=abc\n");
  // One name of nearly 100,000 characters is refused with a short box; the file after it opens.
  boxes.Clear();
  folder.WriteConfig(std::string(99990, 'n') + ",abc");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_LT(boxes.boxes[0].text.size(), 400u);
  EXPECT_EQ(host.Slots().size(), 1u);
  EXPECT_EQ(NoteText("ABC Gen 1:1"), "kept");
  EXPECT_EQ(Contents(), stored);
}

TEST_F(HostileInputTest, AVerseUnderFiveHundredNotes) {
  // Notes from Genesis 1:1 to each of the 500 verses after it (but 1:31, which makes the whole
  // chapter), all covering Genesis 1:1 through RANGE_TABLE.
  std::vector<std::string> references;
  std::vector<std::string> listed;
  for (std::uint16_t chapter = 1; references.size() < 500; ++chapter) {
    for (std::uint16_t verse = chapter == 1 ? 2 : 1;
         verse <= NUMOFVERSES(1, chapter) && references.size() < 500; ++verse) {
      if (chapter == 1 && verse == NUMOFVERSES(1, 1)) continue;
      references.push_back("Gen 1:1-" + std::to_string(chapter) + ":" + std::to_string(verse));
      char text[21] = {};
      GET_RANGE_ABBREV(text, 20, references.back().c_str());
      listed.push_back("ABC:" + std::string(text) + "*");
    }
  }
  for (std::size_t i = 0; i < references.size(); ++i) {
    Save("ABC", references[i], "note " + std::to_string(i) + (i == 499 ? " last" : ""));
  }
  const auto expectList = [&](const std::vector<std::string>& entries) {
    std::string expected = "ABC:Genesis 1:1*";
    for (const std::string& entry : entries) expected += entry;
    const NoteQueryRecord genesis1v1 = Query(1, 1, 1);
    const VxHandle block = GETNOTELIST(&genesis1v1);
    EXPECT_EQ(VxGlobalSize(block), std::max<std::size_t>(expected.size() + 1, 2000));
    EXPECT_TRUE(TakeBlockText(block) == expected) << "every entry, in the order saved";
  };
  expectList(listed);
  EXPECT_EQ(IsThereANote(1, 1, 30, 0), 1);
  // The search passes over 502 notes without the word (the summary, Genesis 1:1, 499 of the
  // 500, and Genesis 1:29-3:2, whose key sorts among them), asking the quit handler every 20.
  QuitHandlerRecorder quit;
  std::string hit;
  EXPECT_EQ(Find("last", "ABC", 3, 0, &hit), 9);
  EXPECT_EQ("ABC:" + hit.substr(4) + "*", listed.back());
  EXPECT_EQ(quit.progress.size(), 25u);
  // Deleting the first, one in the middle and the last leaves the others in their order.
  for (const std::size_t i : {std::size_t{499}, std::size_t{250}, std::size_t{0}}) {
    Delete("ABC", references[i]);
    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(i));
  }
  expectList(listed);
}

// Range entries another program wrote that no save of ours makes: a key outside the 2 bytes of a
// verse (which, cut to them, reads as Genesis 1:3), a record reference outside 32 bits (which,
// cut to them, led the walk under Genesis 1:2 back to the entry it had read, for ever, and made
// every delete of the note fail), data that is not the 4 bytes of a note key. Lookups pass over
// them, so the note on Gen 1:1-3 is listed once and its delete succeeds; a stray entry of the
// note goes with it, and the others stay where the shell can see them.
TEST_F(HostileInputTest, DamagedRangeEntriesAreNeverListedAndNeverBlockADelete) {
  Save("ABC", "Gen 1:1-3", "the note");
  struct Damage {
    const char* table;
    std::int64_t key;
    const char* data;
    bool removedWithTheNote;
    std::int64_t ref = 0;  // 0: one past the last one given
  };
  const Damage damages[] = {
      {"range_table", 65536 + 3, "x'01000300'", true},  // the note's key under 65539
      {"range_table", -65533, "x'01000300'", true},     // and under a negative key
      {"range_table", 3, "x'010003'", false},           // 3 bytes of data under Genesis 1:3
      {"range_table", 2, "x'0100030000'", false},       // 5 bytes
      {"range_table", 70000, "x'1D003A00'", false},     // a stray key of another note
      {"range_table", 2, "x'01000300'", true, (std::int64_t{1} << 32) + 5},  // past 32 bits
      {"range_table", 2, "x'01000300'", true, -7},                           // below 0
  };
  const std::string path = folder.NotePath("abc");
  ASSERT_EQ(CLOSEFILES(0), 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::uint32_t ref = 1000;
  for (const Damage& damage : damages) {
    const std::int64_t entryRef = damage.ref != 0 ? damage.ref : ++ref;
    const std::string sql = std::string("INSERT INTO ") + damage.table + " VALUES(" +
                            std::to_string(damage.key) + ", " + std::to_string(entryRef) + ", " +
                            damage.data + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(NoteList(1, 1, 1), "ABC:Genesis 1:1*ABC:Genesis 1:1-3*");
  for (const std::uint16_t verse : {2, 3}) {
    EXPECT_EQ(NoteList(1, 1, verse), "ABC:Genesis 1:1-3*") << "Gen 1:" << verse;
  }
  EXPECT_EQ(NoteList(1, 1, 4), "") << "no entry reads as a verse it does not name";
  EXPECT_EQ(Find("the note", "ABC", 3, 0), 0) << "found once";
  EXPECT_EQ(DELETENOTE("ABC Gen 1:1-3"), 1);
  EXPECT_EQ(NoteList(1, 1, 3), "");
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
  for (const Damage& damage : damages) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + damage.table +
                            " WHERE key = " + std::to_string(damage.key) +
                            " AND data = " + damage.data +
                            (damage.ref != 0 ? " AND ref = " + std::to_string(damage.ref) : "");
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), damage.removedWithTheNote ? 0 : 1) << sql;
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

// Note records under keys that no save makes: a first verse after the last (Genesis 2:9 to 1:3),
// a first verse of 0, one past the canon, and a last verse past it. The passage calls pass over
// them: no mark (the marks once counted the verses between the halves, outside the chapter's
// counts), no record, no search hit; GETNOTELIST lists none of them either.
TEST_F(HostileInputTest, NoteKeysThatNameNoVersesAreNeverMarkedOrListed) {
  std::vector<std::string> inserts;
  for (const std::int64_t key : {std::int64_t{3} << 16 | 40, std::int64_t{2} << 16,
                                 std::int64_t{3} << 16 | 60000, std::int64_t{60000} << 16 | 3}) {
    inserts.push_back("INSERT INTO note_records VALUES(" + std::to_string(key) +
                      ", x'6861726D00')");  // "harm"
  }
  AlterAsAnotherProgram(inserts);

  const PassageBlock marks = TakePassageBlock(VxMarksOfChapter(1, 1, nullptr));
  ASSERT_TRUE(marks.ok);
  ASSERT_EQ(marks.marks.size(), 31u);
  EXPECT_EQ(marks.marks[0].notes, 1) << "Genesis 1:1 alone";
  EXPECT_EQ(marks.marks[2].notes, 0) << "Genesis 1:3";
  EXPECT_EQ(marks.marks[28].notes, 1) << "Genesis 1:29, the range";
  const PassageBlock notes = TakePassageBlock(VxNotesOfPassage("Gen 1:1-3:24", nullptr, 99));
  EXPECT_EQ(notes.Names(), (std::vector<std::string>{"ABC:Genesis 1:1", "ABC:Genesis 1:29-3:2"}));
  const PassageBlock hits = TakePassageBlock(VxSearchNotes("harm", nullptr, nullptr, 0, 0));
  ASSERT_TRUE(hits.ok);
  EXPECT_TRUE(hits.notes.empty()) << testing::PrintToString(hits.Names());
  VxSearchPosition position{sizeof position, 0, 0, 0};
  const PassageBlock page =
      TakePassageBlock(VxSearchNotesPage("harm", nullptr, nullptr, 0, 0, 1, &position));
  ASSERT_TRUE(page.ok);
  EXPECT_TRUE(page.notes.empty()) << testing::PrintToString(page.Names());
  EXPECT_EQ(page.header.flags, 0u);
  EXPECT_EQ(NoteList(1, 1, 3), "");
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

// Range entries another program wrote under verses their notes do not cover. Under Genesis 1:31,
// before the entry the save wrote there, one of the note on Genesis 5:1-6:3, which begins after
// the verse (the marks of Genesis 1 counted it 106 places into an array of 32, and the passage
// calls listed it for "Gen 1:31"), and 320 of notes that begin further on still (a Release build
// ended with SIGSEGV or a double free after a few calls); under Genesis 1:10 entries of that note
// and of the one on Genesis 1:2-5, which ends before it. In WHOLE_CHAPTER_TABLE, under Genesis 2:1
// an entry of the note on Genesis 5:1-6:3, and under Genesis 4:1 one of the note on Genesis
// 4:1-5, which covers only part of that chapter. Every call passes over them, and reads the
// entries the saves wrote as before.
TEST_F(HostileInputTest, RangeEntriesUnderVersesTheirNotesDoNotCoverAreNeverCountedOrListed) {
  Save("ABC", "Gen 1:2-5", "early");
  Save("ABC", "Gen 4:1-5", "part");
  Save("ABC", "Gen 5:1-6:3", "elsewhere");
  const std::uint16_t genesis4v1 = VerseNumber(1, 4, 1);
  const std::uint32_t early = KeyOfVerses(2, 5);
  const std::uint32_t part = KeyOfVerses(genesis4v1, VerseNumber(1, 4, 5));
  const std::uint32_t elsewhere = KeyOfVerses(VerseNumber(1, 5, 1), VerseNumber(1, 6, 3));
  // Reference 0 comes before every reference a save hands out.
  std::vector<std::string> damage = {
      "INSERT INTO range_table VALUES(31, 0, " + EntryData(elsewhere) + ")",
      "INSERT INTO range_table VALUES(10, 0, " + EntryData(elsewhere) + ")",
      "INSERT INTO range_table VALUES(10, 1000, " + EntryData(early) + ")",
      "INSERT INTO whole_chapter_table VALUES(32, 0, " + EntryData(elsewhere) + ")",
      "INSERT INTO whole_chapter_table VALUES(" + std::to_string(genesis4v1) + ", 0, " +
          EntryData(part) + ")",
  };
  for (std::uint16_t i = 0; i < 320; ++i) {
    const std::uint32_t key = KeyOfVerses(1000 + 90 * i, 1001 + 90 * i);
    damage.push_back("INSERT INTO note_records VALUES(" + std::to_string(key) + ", x'7300')");
    damage.push_back("INSERT INTO range_table VALUES(31, " + std::to_string(2000 + i) + ", " +
                     EntryData(key) + ")");
  }
  AlterAsAnotherProgram(damage);

  struct PassageCase {
    const char* passage;
    std::vector<std::string> notes;
  };
  const PassageCase passages[] = {
      {"Gen 1:31", {"ABC:Genesis 1:29-3:2"}}, {"Gen 1:10", {}},
      {"Gen 2:5", {"ABC:Genesis 1:29-3:2"}},  {"Gen 4:10", {}},
      {"Gen 5:1", {"ABC:Genesis 5:1-6:3"}},
  };
  for (const PassageCase& c : passages) {
    SCOPED_TRACE(c.passage);
    for (const std::uint32_t textBytes : {0u, 99u}) {
      EXPECT_EQ(NotesOf(c.passage, nullptr, textBytes).Names(), c.notes) << textBytes;
    }
    EXPECT_EQ(TakePassageBlock(VxSearchNotes("", c.passage, nullptr, 0, 0)).Names(), c.notes);
  }
  std::vector<int> genesis1(31, 0);
  for (const int verse : {1, 2, 3, 4, 5, 29, 30, 31}) genesis1[verse - 1] = 1;
  std::vector<int> genesis4(26, 0);
  for (const int verse : {1, 2, 3, 4, 5}) genesis4[verse - 1] = 1;
  for (int call = 0; call < 5; ++call) {
    EXPECT_EQ(CoveringCounts(MarksOf(1, 1)), genesis1);
    EXPECT_EQ(CoveringCounts(MarksOf(1, 2)), std::vector<int>(25, 1));
    EXPECT_EQ(CoveringCounts(MarksOf(1, 4)), genesis4);
  }
  EXPECT_EQ(NoteList(1, 1, 31), "ABC:Genesis 1:29-3:2*");
  EXPECT_EQ(NoteList(1, 1, 10), "");
  EXPECT_EQ(NoteList(1, 2, 5), "ABC:Genesis 1:29-3:2*");
  EXPECT_EQ(NoteList(1, 4, 1), "ABC:Genesis 4:1-5*");
  EXPECT_EQ(NoteList(1, 4, 10), "");
  EXPECT_EQ(IsThereANote(1, 1, 31, 0), 1) << "the entry the save wrote, past the one before it";
  EXPECT_EQ(IsThereANote(1, 1, 10, 0), 0);
  EXPECT_EQ(IsThereANote(1, 2, 5, 0), 1);
  EXPECT_EQ(IsThereANote(1, 4, 10, 0), 0);
  EXPECT_EQ(IsThereANote(1, 5, 1, 0), 1);
  Delete("ABC", "Gen 5:1-6:3");
  EXPECT_EQ(NoteList(1, 5, 1), "");
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

// Range entries of a note whose record another program removed. GETNOTE finds no note there; the
// passage calls once listed it when no texts were asked for (and not when they were), and the
// marks counted it.
TEST_F(HostileInputTest, RangeEntriesOfARemovedNoteRecordNameNoNote) {
  Save("ABC", "Gen 3:20-5:2", "gone");
  const std::uint32_t gone = KeyOfVerses(VerseNumber(1, 3, 20), VerseNumber(1, 5, 2));
  AlterAsAnotherProgram({"DELETE FROM note_records WHERE key = " + std::to_string(gone)});
  EXPECT_EQ(GETNOTE("ABC Gen 3:20-5:2", nullptr, nullptr), 0);
  struct PassageCase {
    const char* passage;
    std::vector<std::string> notes;
  };
  const PassageCase passages[] = {
      {"Gen 3:21", {}},  // through RANGE_TABLE
      {"Gen 4:3", {}},   // through WHOLE_CHAPTER_TABLE
      {"Gen 3:1-4:26", {"ABC:Genesis 1:29-3:2"}},
      {"Gen 5:1", {}},
  };
  for (const PassageCase& c : passages) {
    SCOPED_TRACE(c.passage);
    for (const std::uint32_t textBytes : {0u, 99u}) {
      EXPECT_EQ(NotesOf(c.passage, nullptr, textBytes).Names(), c.notes) << textBytes;
    }
  }
  std::vector<int> genesis3(24, 0);
  genesis3[0] = genesis3[1] = 1;
  EXPECT_EQ(CoveringCounts(MarksOf(1, 3)), genesis3);
  EXPECT_EQ(CoveringCounts(MarksOf(1, 4)), std::vector<int>(26, 0));
  EXPECT_EQ(CoveringCounts(MarksOf(1, 5)), std::vector<int>(32, 0));
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

// Records another program stored that no save makes: 30,000 and 100,000 bytes without a
// terminating zero, and one with a zero inside. A caller reads each as GETNOTE gives it (up to the
// first zero, at most 29,999 bytes); a conditional change expecting exactly that goes through, and
// one expecting a byte more or less does not. The long ones once always answered "changed
// meanwhile".
TEST_F(HostileInputTest, RecordsWithoutAZeroInTheReadBlockCanBeChangedConditionally) {
  struct OddRecord {
    std::uint16_t verse;  // of Genesis 1; the same record again 10 verses on, to be deleted
    std::string data;     // SQL
    std::string read;
  };
  const OddRecord records[] = {
      {4, "CAST(replace(hex(zeroblob(30000)), '00', 'x') AS BLOB)", std::string(29999, 'x')},
      {5, "CAST(replace(hex(zeroblob(100000)), '00', 'y') AS BLOB)", std::string(29999, 'y')},
      {6, "x'6162006364'", "ab"},
  };
  std::vector<std::string> inserts;
  for (const OddRecord& r : records) {
    for (const std::uint16_t verse : {r.verse, static_cast<std::uint16_t>(r.verse + 10)}) {
      inserts.push_back("INSERT INTO note_records VALUES(" +
                        std::to_string(KeyOfVerses(verse, verse)) + ", " + r.data + ")");
    }
  }
  AlterAsAnotherProgram(inserts);
  for (const OddRecord& r : records) {
    const std::string request = "ABC Gen 1:" + std::to_string(r.verse);
    const std::string toDelete = "ABC Gen 1:" + std::to_string(r.verse + 10);
    SCOPED_TRACE(request);
    ASSERT_EQ(NoteText(request), r.read);
    ASSERT_EQ(NoteText(toDelete), r.read);
    for (const std::string& wrong : {r.read + r.read.back(), r.read.substr(1)}) {
      EXPECT_EQ(VxSaveNoteIf(request.c_str(), wrong.c_str(), "mine"), VX_CHANGE_CHANGED_MEANWHILE);
      EXPECT_EQ(VxDeleteNoteIf(toDelete.c_str(), wrong.c_str()), VX_CHANGE_CHANGED_MEANWHILE);
    }
    EXPECT_EQ(VxSaveNoteIf(request.c_str(), r.read.c_str(), "mine"), VX_CHANGE_SAVED);
    EXPECT_EQ(NoteText(request), "mine");
    EXPECT_EQ(VxDeleteNoteIf(toDelete.c_str(), r.read.c_str()), VX_CHANGE_DELETED);
    EXPECT_EQ(GETNOTE(toDelete.c_str(), nullptr, nullptr), 0);
  }
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
}

}  // namespace
}  // namespace vellix
