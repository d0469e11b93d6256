// The work of every exported call of the notes, counted on a note file of N notes and on one of
// 8N: the steps of SQLite's virtual machine, the steps of full scans and the pages read, which a
// busy machine cannot change. A call's work may grow only as fast as what it must read and return:
// not at all for a call whose answer is the same in both files (the files differ only by notes
// elsewhere), 8 times for one that must read every note or every note under a verse. A walk that
// reads from the start of a table at each step, or a registration that reads every note, grows by
// far more and fails here.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/lookup/passage_block.h"
#include "indexlib/statement_work.h"
#include "support/fake_host.h"
#include "support/forwarding_vfs.h"
#include "support/message_box_recorder.h"
#include "support/note_set_folder.h"
#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

constexpr int kSmallNotes = 400;
constexpr int kGrowth = 8;

// Books that carry only the notes every size shares, or the notes covering Isaiah 1:1.
constexpr uint16_t kGenesis = 1, kPsalms = 19, kIsaiah = 23, kRevelation = 66;

// The notes every file holds, whatever its size: those a constant answer is made of.
const std::vector<std::string> kSharedReferences = {
    "Gen 1:1", "Gen 1:1-5",        "Gen 1",     "Gen",          "Ps 119:105", "Ps 119:100-110",
    "Ps 119",  "Ps 119:105-120:3", "Rev 22:21", "Rev 22:20-21", "Rev 22",     "Rev 21:1-22:21"};

std::string BookName(uint16_t book) {
  char name[64] = {};
  GET_BOOK(name, sizeof name - 1, book);
  return name;
}

// The requests and texts of a file of about `total` notes: the shared notes (texts holding
// "probe"); total / 4 notes covering Isaiah 1:1 ("Isa 1:1-2:1", "Isa 1:1-2:2", ...); the rest on
// single verses and spans of three verses spread over the other books. No text but the shared
// ones holds "probe", and none holds "zyzzyva".
std::vector<std::pair<std::string, std::string>> NotesOfSize(int total) {
  std::vector<std::pair<std::string, std::string>> notes;
  for (const std::string& reference : kSharedReferences) {
    notes.emplace_back("COS " + reference, "a probe note on " + reference);
  }
  const std::size_t withCovering = kSharedReferences.size() + static_cast<std::size_t>(total / 4);
  for (uint16_t chapter = 2; notes.size() < withCovering; ++chapter) {
    for (uint16_t verse = 1; verse <= NUMOFVERSES(kIsaiah, chapter) && notes.size() < withCovering;
         ++verse) {
      const std::string reference =
          "Isa 1:1-" + std::to_string(chapter) + ":" + std::to_string(verse);
      notes.emplace_back("COS " + reference, "a note covering Isaiah 1:1");
    }
  }
  // Every verse of the other books, in order, one in `step` taken.
  std::vector<std::string> verses;
  for (uint16_t book = 1; book <= 66; ++book) {
    if (book == kGenesis || book == kPsalms || book == kIsaiah || book == kRevelation) continue;
    const std::string name = BookName(book);
    for (uint16_t chapter = 1; chapter <= NUMOFCHAPTERS(book); ++chapter) {
      const uint16_t last = NUMOFVERSES(book, chapter);
      for (uint16_t verse = 1; verse <= last; ++verse) {
        std::string reference = name + " " + std::to_string(chapter) + ":" + std::to_string(verse);
        if (verse % 2 == 0 && verse + 2 <= last) reference += "-" + std::to_string(verse + 2);
        verses.push_back(std::move(reference));
      }
    }
  }
  const int others = total - static_cast<int>(notes.size());
  const std::size_t step = verses.size() / static_cast<std::size_t>(others);
  for (std::size_t i = 0; static_cast<int>(notes.size()) < total; i += step) {
    notes.emplace_back("COS " + verses[i], "a note elsewhere, number " + std::to_string(i));
  }
  return notes;
}

struct Work {
  std::uint64_t steps = 0;
  std::uint64_t fullScanSteps = 0;
  std::uint64_t pagesRead = 0;
  std::uint64_t uses = 0;  // statements run
};

template <typename Call>
Work WorkOf(Call call) {
  const StatementWork before = StatementWorkSoFar();
  call();
  const StatementWork after = StatementWorkSoFar();
  return {after.steps - before.steps, after.fullScanSteps - before.fullScanSteps,
          after.pagesRead - before.pagesRead, after.uses - before.uses};
}

// A notes folder holding one note file, "cost" (code COS), of a given size.
class CostFolder {
 public:
  CostFolder(const FakeHost& host, int notes) : host(host) {
    CLOSEFILES(0);
    INITDATABASE(folder.ConfigPath().c_str(), host.Window());
    std::string name = "cost";
    EXPECT_EQ(CREATNOTEFILE(name.data()), 1);
    folder.WriteConfig("cost");
    Open();
    const auto texts = NotesOfSize(notes);
    std::vector<VxNoteToSave> batch;
    for (const auto& [request, text] : texts) batch.push_back({request.c_str(), text.c_str()});
    EXPECT_EQ(VxSaveNotes(batch.data(), static_cast<uint32_t>(batch.size())), batch.size());
    EXPECT_EQ(CLOSEFILES(0), 1);
  }
  // Makes this folder's configuration the library's and opens its file.
  void Open() const {
    CLOSEFILES(0);
    INITDATABASE(folder.ConfigPath().c_str(), host.Window());
    EXPECT_EQ(OPENFILES(host.Window()), 1);
  }
  std::string ConfigPath() const { return folder.ConfigPath(); }
  std::string NotePath() const { return folder.NotePath("cost"); }

 private:
  const FakeHost& host;
  NoteSetFolder folder;
};

class CallCostTest : public ::testing::Test {
 protected:
  void TearDown() override { CLOSEFILES(0); }

  FakeHost host;
  MessageBoxRecorder boxes;
};

NoteQueryRecord Verse(uint16_t book, uint16_t chapter, uint16_t verse) {
  return NoteQueryRecord{0, book, chapter, verse};
}

void FreeBlock(VxHandle block) {
  ASSERT_NE(block, 0);
  EXPECT_EQ(VxGlobalFree(block), 0);
}

// The hits of VxSearchWords through every open file, with their texts.
std::size_t WordHits(const char* query, uint16_t flags = 0) {
  const VxHandle block =
      VxSearchWords(query, nullptr, nullptr, flags, VX_NOTE_MAX_LENGTH, 0, nullptr);
  if (block == 0) return SIZE_MAX;
  VxResultHeader header;
  std::memcpy(&header, VxGlobalLock(block), sizeof header);
  VxGlobalUnlock(block);
  EXPECT_EQ(VxGlobalFree(block), 0);
  return header.count;
}

// One exported call, or a few that together leave the file as it was, and how much of what they
// must read grows from the small file to the large one: 1 (the same answer from the same notes) or
// kGrowth (every note of the file, or every note under Isaiah 1:1).
struct CostCase {
  const char* name;
  int growth;
  std::function<void()> call;
};

std::vector<CostCase> Cases(const FakeHost& host, const std::string& configPath) {
  const auto noteList = [](uint16_t book, uint16_t chapter, uint16_t verse) {
    const NoteQueryRecord query = Verse(book, chapter, verse);
    FreeBlock(GETNOTELIST(&query));
  };
  const auto find = [](const char* text, const char* request, uint16_t mode, uint16_t matchCase) {
    char noteRef[160] = {};
    std::snprintf(noteRef, sizeof noteRef, "%s", request);
    return FINDTEXT(text, noteRef, mode, matchCase);
  };
  return {
      {"OPENFILES after INITDATABASE", 1,
       [&host, configPath] {
         CLOSEFILES(0);
         INITDATABASE(configPath.c_str(), host.Window());
         EXPECT_EQ(OPENFILES(host.Window()), 1);
       }},
      {"GETNOTELIST Gen 1:1", 1, [=] { noteList(1, 1, 1); }},
      {"GETNOTELIST Ps 119:105", 1, [=] { noteList(19, 119, 105); }},
      {"GETNOTELIST Rev 22:21", 1, [=] { noteList(66, 22, 21); }},
      {"GETNOTELIST Isa 1:1 (every note covers it)", kGrowth, [=] { noteList(23, 1, 1); }},
      {"ISTHEREANOTE Rev 22:21", 1,
       [] {
         const NoteQueryRecord query = Verse(66, 22, 21);
         EXPECT_EQ(ISTHEREANOTE(&query, VX_EXACT_NOTES), 1);
         EXPECT_EQ(ISTHEREANOTE(&query, VX_WITH_CHAPTER_AND_BOOK), 1);
       }},
      {"ISTHEREANOTE Ps 119:1, chapter and book", 1,
       [] {
         const NoteQueryRecord query = Verse(19, 119, 1);
         EXPECT_EQ(ISTHEREANOTE(&query, VX_WITH_CHAPTER_AND_BOOK), 1);
       }},
      {"GETNOTE Rev 22:21", 1,
       [] {
         uint16_t zero = 0, flag = 0;
         FreeBlock(GETNOTE("COS Rev 22:21", &zero, &flag));
       }},
      {"SAVENOTE and DELETENOTE Rev 22:19-20", 1,
       [] {
         EXPECT_EQ(SAVENOTE("COS Rev 22:19-20", "new"), 1);
         EXPECT_EQ(DELETENOTE("COS Rev 22:19-20"), 1);
       }},
      {"DELETENOTE and SAVENOTE of a note among those under Isa 1:1", kGrowth,
       [] {
         EXPECT_EQ(DELETENOTE("COS Isa 1:1-2:1"), 1);
         EXPECT_EQ(SAVENOTE("COS Isa 1:1-2:1", "a note covering Isaiah 1:1"), 1);
       }},
      {"VxSaveNoteIf and VxDeleteNoteIf Gen 1:2", 1,
       [] {
         EXPECT_EQ(VxSaveNoteIf("COS Gen 1:2", nullptr, "new"), VX_CHANGE_SAVED);
         EXPECT_EQ(VxDeleteNoteIf("COS Gen 1:2", "new"), VX_CHANGE_DELETED);
       }},
      {"VxSaveNotes of four notes, then their deletes", 1,
       [] {
         const VxNoteToSave batch[] = {{"COS Rev 1:1", "a"},
                                       {"COS Rev 1:2-3", "b"},
                                       {"COS Rev 1", "c"},
                                       {"COS Rev 1:1-2:3", "d"}};
         EXPECT_EQ(VxSaveNotes(batch, 4), 4u);
         for (const VxNoteToSave& note : batch) EXPECT_EQ(DELETENOTE(note.request), 1);
       }},
      {"VxSaveDatedNotes of three notes made before their change, then their deletes", 1,
       [] {
         const VxDatedNoteToSave batch[] = {{"COS Rev 1:1", "a", 1500000000, 1600000000},
                                            {"COS Rev 1:2-3", "b", 1500000000, 1600000000},
                                            {"COS Rev 1:1-2:3", "c", 0, 1600000000}};
         EXPECT_EQ(VxSaveDatedNotes(batch, 3), 3u);
         for (const VxDatedNoteToSave& note : batch) EXPECT_EQ(DELETENOTE(note.request), 1);
       }},
      {"FINDTEXT all files, a word of the first note", 1,
       [=] { EXPECT_GE(find("probe", "", VX_FIND_IN_ALL_FILES, 1), 0); }},
      {"FINDTEXT all files, an absent word", kGrowth,
       [=] { EXPECT_EQ(find("zyzzyva", "", VX_FIND_IN_ALL_FILES, 1), VX_FIND_NONE); }},
      {"FINDTEXT all files, an absent word, case folded", kGrowth,
       [=] { EXPECT_EQ(find("ZYZZYVA", "", VX_FIND_IN_ALL_FILES, 0), VX_FIND_NONE); }},
      {"FINDTEXT all files, every hit", kGrowth,
       [=] {
         int hits = find("probe", "", VX_FIND_IN_ALL_FILES, 0) >= 0 ? 1 : 0;
         while (find("probe", "", VX_FIND_NEXT_IN_ALL_FILES, 0) >= 0) ++hits;
         EXPECT_EQ(hits, static_cast<int>(kSharedReferences.size()));
       }},
      {"FINDTEXT one file, an absent word", kGrowth,
       [=] { EXPECT_EQ(find("zyzzyva", "COS Gen 1:1", VX_FIND_IN_FILE, 1), VX_FIND_NONE); }},
      {"FINDTEXT one note, and the next match in it", 1,
       [=] {
         EXPECT_GE(find("o", "COS Rev 22:21", VX_FIND_IN_NOTE, 1), 0);
         EXPECT_GE(find("o", "COS Rev 22:21", VX_FIND_NEXT_IN_NOTE, 1), 0);
       }},
      // The word search answers from the word index: an absent word costs a lookup, and a word
      // only the shared notes hold costs their hits, whatever the notes elsewhere.
      {"VxSearchWords, an absent word", 1, [] { EXPECT_EQ(WordHits("zyzzyva"), 0u); }},
      {"VxSearchWords, a word of the shared notes", 1,
       [] { EXPECT_EQ(WordHits("probe"), kSharedReferences.size()); }},
      {"VxSearchWords, a prefix, ranked", 1,
       [] { EXPECT_EQ(WordHits("prob*", VX_WORDS_RANKED), kSharedReferences.size()); }},
      {"VxSearchWords, a phrase, diacritics folded", 1,
       [] {
         EXPECT_EQ(WordHits("\"a probe note\"", VX_WORDS_FOLD_DIACRITICS),
                   kSharedReferences.size());
       }},
      {"VxSearchWords, a word every note holds", kGrowth, [] { EXPECT_GT(WordHits("note"), 0u); }},
      {"VxNotesOfPassage Rev 22:21 with texts", 1,
       [] { FreeBlock(VxNotesOfPassage("Rev 22:21", nullptr, VX_NOTE_MAX_LENGTH)); }},
      {"VxNotesOfPassage Ps 119", 1, [] { FreeBlock(VxNotesOfPassage("Ps 119", "COS", 0)); }},
      {"VxNotesOfPassage Gen", 1, [] { FreeBlock(VxNotesOfPassage("Gen", nullptr, 40)); }},
      {"VxNotesOfPassage Isa 1:1", kGrowth,
       [] { FreeBlock(VxNotesOfPassage("Isa 1:1", nullptr, 40)); }},
      {"VxMarksOfChapter Rev 22", 1, [] { FreeBlock(VxMarksOfChapter(66, 22, nullptr)); }},
      {"VxMarksOfChapter Ps 119", 1, [] { FreeBlock(VxMarksOfChapter(19, 119, "COS")); }},
      {"VxMarksOfChapter Isa 1", kGrowth, [] { FreeBlock(VxMarksOfChapter(23, 1, nullptr)); }},
      {"VxMarksOfChapterBySet Ps 119", 1,
       [] { FreeBlock(VxMarksOfChapterBySet(19, 119, nullptr)); }},
      {"VxSearchNotes Rev 22", 1,
       [] { FreeBlock(VxSearchNotes("probe", "Rev 22", nullptr, 0, 40)); }},
      {"VxSearchNotes the canon, an absent word", kGrowth,
       [] { FreeBlock(VxSearchNotes("zyzzyva", nullptr, nullptr, 0, 40)); }},
      // The first three hits lie in Genesis, before any note that differs between the files; the
      // next page must read every note between Genesis and the Psalms to find its hits.
      {"VxSearchNotesPage, the first page", 1,
       [] {
         VxSearchPosition position{sizeof(VxSearchPosition), 0, 0, 0};
         FreeBlock(VxSearchNotesPage("probe", nullptr, nullptr, 0, 40, 3, &position));
       }},
      {"VxNoteSets", 1, [] { FreeBlock(VxNoteSets(0)); }},
      {"VxNoteSets with the notes counted", kGrowth,
       [] { FreeBlock(VxNoteSets(VX_SETS_COUNT_NOTES)); }},
      {"VxSearchNotesPage, the page after Genesis", kGrowth,
       [] {
         VxSearchPosition position{sizeof(VxSearchPosition), 0, 0, 0};
         FreeBlock(VxSearchNotesPage("probe", nullptr, nullptr, 0, 40, 4, &position));
         FreeBlock(VxSearchNotesPage("probe", nullptr, nullptr, 0, 40, 3, &position));
       }},
      // The history: a note's versions and a restore read that note's entries only, the trash
      // the deletes only (the same in both files); forgetting reads every entry.
      {"VxRestoreNote Rev 22:20-21 after two saves", 1,
       [] {
         EXPECT_EQ(SAVENOTE("COS Rev 22:20-21", "second"), 1);
         EXPECT_EQ(SAVENOTE("COS Rev 22:20-21", "third"), 1);
         // The oldest version: the text the file was made with.
         const VxHandle versions = VxNoteVersions("COS Rev 22:20-21");
         const char* block = static_cast<const char*>(VxGlobalLock(versions));
         VxResultHeader header;
         std::memcpy(&header, block, sizeof header);
         VxNoteVersion oldest;
         std::memcpy(&oldest, block + sizeof header + (header.count - 1) * header.recordSize,
                     sizeof oldest);
         VxGlobalUnlock(versions);
         FreeBlock(versions);
         EXPECT_EQ(VxRestoreNote("COS Rev 22:20-21", oldest.version, "third"), VX_CHANGE_SAVED);
       }},
      {"VxNoteVersions Rev 22:20-21", 1, [] { FreeBlock(VxNoteVersions("COS Rev 22:20-21")); }},
      {"VxDeletedNotes", 1, [] { FreeBlock(VxDeletedNotes(nullptr)); }},
      {"VxForgetHistory beyond 100 entries a note", kGrowth,
       [] { EXPECT_EQ(VxForgetHistory(nullptr, 0, 100), 0); }},
      // A snapshot copies every page of the file, and a restore every page of the snapshot; both
      // run the same few statements on a file of any size. Last: the restore is a write by
      // another connection, which the next registration examines.
      {"VxSnapshotNoteFile, then VxRestoreNoteFile of that snapshot", kGrowth,
       [configPath] {
         const std::string snapshot = configPath + ".snapshot";
         std::remove(snapshot.c_str());
         EXPECT_EQ(VxSnapshotNoteFile("cost", snapshot.c_str()), VX_DONE);
         EXPECT_EQ(VxRestoreNoteFile("cost", snapshot.c_str()), VX_DONE);
       }},
  };
}

TEST_F(CallCostTest, EveryCallsWorkGrowsNoFasterThanWhatItMustRead) {
  const CostFolder small(host, kSmallNotes);
  const CostFolder large(host, kSmallNotes * kGrowth);
  ASSERT_TRUE(boxes.boxes.empty());
  std::vector<Work> smallWork;
  std::vector<Work> largeWork;
  for (const auto& [folder, work] :
       {std::pair{&small, &smallWork}, std::pair{&large, &largeWork}}) {
    folder->Open();
    for (const CostCase& c : Cases(host, folder->ConfigPath())) work->push_back(WorkOf(c.call));
  }
  EXPECT_TRUE(boxes.boxes.empty());

  const std::vector<CostCase> cases = Cases(host, small.ConfigPath());
  std::cout << "steps, full-scan steps and pages read at " << kSmallNotes << " and "
            << kSmallNotes * kGrowth << " notes:\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Work& s = smallWork[i];
    const Work& l = largeWork[i];
    std::cout << "  " << cases[i].name << ": " << s.steps << " -> " << l.steps << ", "
              << s.fullScanSteps << " -> " << l.fullScanSteps << ", " << s.pagesRead << " -> "
              << l.pagesRead << "\n";
    // A quarter more than the growth allows, and a few steps of slack, for what does not scale
    // exactly (a B-tree one level deeper, a step of the search read once more).
    const std::uint64_t growth = static_cast<std::uint64_t>(cases[i].growth);
    EXPECT_LE(l.steps, growth * s.steps * 5 / 4 + 64)
        << cases[i].name << ": " << s.steps << " steps at " << kSmallNotes << " notes, " << l.steps
        << " at " << kSmallNotes * kGrowth;
    EXPECT_LE(l.fullScanSteps, growth * s.fullScanSteps * 5 / 4 + 16)
        << cases[i].name << ": " << s.fullScanSteps << " full-scan steps at " << kSmallNotes
        << " notes, " << l.fullScanSteps << " at " << kSmallNotes * kGrowth;
  }
}

// The notes of a passage come with their texts and dates from as few reads as they need: a note
// ending inside the passage costs the read of its history alone (its record came with the scan
// of the passage's keys, and its dates compare the fingerprint of that record); a note reaching
// beyond it costs that and the read of its record (its range entry gives its key). A record read
// again for its dates, or a note looked up before it is read, is one statement a note more.
TEST_F(CallCostTest, APassageReadsEachNoteFoundOnce) {
  struct PassageCase {
    const char* passage;
    std::uint64_t usesPerNote;
  };
  const PassageCase cases[] = {{"Isa", 1}, {"Isa 1:1", 2}};
  const CostFolder small(host, kSmallNotes);
  const CostFolder large(host, kSmallNotes * kGrowth);
  for (const PassageCase& c : cases) {
    std::size_t notes[2] = {};
    std::uint64_t uses[2] = {};
    for (const int size : {0, 1}) {
      (size == 0 ? small : large).Open();
      PassageBlock found;
      uses[size] =
          WorkOf([&] { found = TakePassageBlock(VxNotesOfPassage(c.passage, nullptr, 40)); }).uses;
      notes[size] = found.notes.size();
    }
    ASSERT_GT(notes[1], notes[0] + kSmallNotes) << c.passage;
    EXPECT_LE(uses[1] - uses[0], c.usesPerNote * (notes[1] - notes[0]))
        << c.passage << ": " << uses[0] << " statements for " << notes[0] << " notes, " << uses[1]
        << " for " << notes[1];
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// Counts the shared locks SQLite takes on the files it opens: one for every transaction that reads.
struct SharedLockCount : ForwardingVfs<SharedLockCount> {
  static inline int locks = 0;
  static int Lock(sqlite3_file* f, int level) {
    if (level == SQLITE_LOCK_SHARED) ++locks;
    return ForwardingVfs::Lock(f, level);
  }
};

// The registration of a file this library wrote last reads it in one transaction: the open's,
// which checks the file and reads its summary too. The word index being current and no range entry
// missing, nothing else reads it.
TEST_F(CallCostTest, RegistrationReadsAFileInOneTransaction) {
  const CostFolder folder(host, kSmallNotes);
  CLOSEFILES(0);
  ASSERT_TRUE(SharedLockCount::Register("vellix-shared-locks"));
  SharedLockCount::locks = 0;
  folder.Open();
  const int locks = SharedLockCount::locks;
  CLOSEFILES(0);
  SharedLockCount::Unregister();
  EXPECT_EQ(locks, 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

// Runs sql on the note file as another program would, with a connection of its own.
void ExecElsewhere(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// The 4 bytes of a note key as range-table data, in SQL.
std::string KeyBlob(std::uint32_t key) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "x'%02X%02X%02X%02X'", key & 0xFF, key >> 8 & 0xFF,
                key >> 16 & 0xFF, key >> 24);
  return hex;
}

// Registration reads every note key only when another program (an earlier release among them) may
// have stored a note without the range entries it needs; the one scan mends the file and stamps
// it, so the next registration reads nothing of the notes again.
TEST_F(CallCostTest, RegistrationReadsEveryNoteOnlyAfterAnotherProgramWroteTheFile) {
  const CostFolder folder(host, kSmallNotes);
  folder.Open();
  ASSERT_EQ(SAVENOTE("COS Lev 1:1-Num 36:13", "two whole books"), 1);
  const PassageBlock found = TakePassageBlock(VxNotesOfPassage("Lev 5", nullptr, 0));
  const auto registration = [&] { return WorkOf([&] { folder.Open(); }).steps; };
  const std::uint64_t writtenHere = registration();
  EXPECT_EQ(registration(), writtenHere);

  struct ForeignWrite {
    const char* what;
    std::string sql;
  };
  // The key of the note saved above.
  std::uint32_t key = 0;
  for (const NoteOfBlock& note : found.notes) key = std::uint32_t{note.last} << 16 | note.first;
  ASSERT_NE(key, 0u);
  const ForeignWrite writes[] = {
      {"a note stored without its range entries, as earlier releases stored it",
       "DELETE FROM range_table WHERE data = " + KeyBlob(key)},
      {"a file of an earlier release, without the stamp and the indexes by reference",
       "DROP TABLE note_file_state; DROP INDEX range_table_by_ref; "
       "DROP INDEX whole_chapter_table_by_ref; DELETE FROM range_table WHERE data = " +
           KeyBlob(key)},
  };
  for (const ForeignWrite& write : writes) {
    CLOSEFILES(0);
    ExecElsewhere(folder.NotePath(), write.sql);
    const std::uint64_t scanned = registration();
    EXPECT_GT(scanned, writtenHere + kSmallNotes) << write.what;
    EXPECT_EQ(TakePassageBlock(VxNotesOfPassage("Lev 5", nullptr, 0)).Names(),
              std::vector<std::string>{"COS:Leviticus 1:1 - Numbers 36:13"})
        << write.what;
    EXPECT_EQ(registration(), writtenHere) << write.what;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
