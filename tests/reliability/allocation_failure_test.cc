// Memory running out beyond the global blocks: every allocation SQLite makes (through a counting
// allocator installed with SQLITE_CONFIG_MALLOC) and every heap allocation of the library (through
// the operator new of this test binary, which the library's calls reach) fails in turn, one at a
// time, at every point of each writing export and of the lookups. Each failure gives a clear
// failure (a box, or the result of a call that found nothing, never a wrong answer), leaves the
// note file as it was before the call (or as after it, when the call succeeded all the same) and
// loses no memory. The sanitizer build runs the same sweep, where LeakSanitizer sees every path.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "figure_file.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"
#include "support/note_set_folder.h"

namespace vellix {
namespace {

// One failing allocation at a time: armed with n, n allocations succeed and the next one fails;
// then everything succeeds again. Paused while the test's own host and box handler run inside a
// call, so that only the library's and SQLite's allocations are counted.
struct Countdown {
  bool armed = false;
  long remaining = 0;
  bool tripped = false;
  int paused = 0;
  long live = 0;  // operator new blocks not yet deleted

  void Arm(long n) {
    armed = true;
    remaining = n;
    tripped = false;
  }
  void Disarm() { armed = false; }
  bool Fails() {
    if (!armed || paused > 0) return false;
    if (remaining-- > 0) return false;
    armed = false;
    tripped = true;
    return true;
  }
};

Countdown sqliteCountdown;
Countdown heapCountdown;

struct Paused {
  Paused() {
    ++sqliteCountdown.paused;
    ++heapCountdown.paused;
  }
  ~Paused() {
    --sqliteCountdown.paused;
    --heapCountdown.paused;
  }
};

sqlite3_mem_methods realSqliteMemory;

void* CountedMalloc(int size) {
  return sqliteCountdown.Fails() ? nullptr : realSqliteMemory.xMalloc(size);
}
void CountedFree(void* p) { realSqliteMemory.xFree(p); }
void* CountedRealloc(void* p, int size) {
  return sqliteCountdown.Fails() ? nullptr : realSqliteMemory.xRealloc(p, size);
}
int CountedSize(void* p) { return realSqliteMemory.xSize(p); }
int CountedRoundup(int size) { return realSqliteMemory.xRoundup(size); }
int CountedInit(void* data) { return realSqliteMemory.xInit(data); }
void CountedShutdown(void* data) { realSqliteMemory.xShutdown(data); }

// Installed before main, before SQLite is first used (sqlite3_config refuses afterwards).
const bool sqliteCounted = [] {
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &realSqliteMemory) != SQLITE_OK) return false;
  static sqlite3_mem_methods counted = {CountedMalloc,  CountedFree, CountedRealloc,  CountedSize,
                                        CountedRoundup, CountedInit, CountedShutdown, nullptr};
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
}();

}  // namespace
}  // namespace vellix

// The heap of the whole process; the library's allocations come here too.
void* operator new(std::size_t size) {
  if (vellix::heapCountdown.Fails()) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++vellix::heapCountdown.live;
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  --vellix::heapCountdown.live;
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace vellix {
namespace {

// A host window that allocates nothing: slots in a fixed array, opened at every activation.
class QuietHost {
 public:
  QuietHost() : window(VxCreateWindow(&Procedure, this)) {}
  ~QuietHost() { VxDestroyWindow(window); }
  VxWindow Window() const { return window; }

 private:
  static VxResult Procedure(void* user, VxWindow, std::uint16_t message, std::uint16_t,
                            intptr_t lParam) {
    auto* self = static_cast<QuietHost*>(user);
    if (message == MSG_REGISTER_FILE) {
      // Slots are handed out in a ring, each one fresh; no more than a few are live at once.
      std::array<char, 8>& slot = self->slots[self->used++ % self->slots.size()];
      slot.fill(0);
      return reinterpret_cast<VxResult>(slot.data());
    }
    if (message == MSG_ACTIVATE_FILE && lParam != 0) reinterpret_cast<char*>(lParam)[2] = ST_Open;
    return 0;
  }
  VxWindow window;
  std::array<std::array<char, 8>, 64> slots{};
  std::size_t used = 0;
};

// The boxes of one call, kept with the countdowns paused.
std::vector<std::string> shownBoxes;
int RecordBox(void*, VxWindow, const char* text, const char*, unsigned) {
  const Paused paused;
  shownBoxes.emplace_back(text == nullptr ? "" : text);
  return IDOK;
}

struct Outcome {
  std::int64_t result = 0;
  std::string text;
  bool operator==(const Outcome&) const = default;
};

// Read by the test, so with the countdowns paused.
std::string BlockText(VxHandle block) {
  const Paused paused;
  if (block == 0) return "<no block>";
  return TakeBlockText(block);
}

// What two contents differ in, for a message.
std::string Difference(const NoteFileContents& got, const NoteFileContents& expected) {
  std::string text;
  const auto compare = [&](const char* table, const auto& a, const auto& b) {
    if (a.size() != b.size()) {
      text += std::string(table) + " holds " + std::to_string(a.size()) + " entries, not " +
              std::to_string(b.size()) + "; ";
    } else if (a != b) {
      text += std::string(table) + " differs; ";
    }
  };
  compare("note_records", got.notes, expected.notes);
  compare("range_table", got.rangeTable, expected.rangeTable);
  compare("whole_chapter_table", got.wholeChapters, expected.wholeChapters);
  return text;
}

// Whether got lists only entries ("CODE:text*") that clean lists too.
bool PartOf(const Outcome& got, const Outcome& clean) {
  if (got.result != clean.result) return false;
  for (std::size_t at = 0, end; (end = got.text.find('*', at)) != std::string::npos; at = end + 1) {
    if (clean.text.find(got.text.substr(at, end + 1 - at)) == std::string::npos) return false;
  }
  return got.text.empty() || got.text.back() == '*';
}

// The partial files of snapshots in the folder.
int PartialFilesIn(const std::string& folder) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    found += entry.path().filename().string().find(".partial-") != std::string::npos;
  }
  return found;
}

struct SweepCase {
  const char* name;
  std::function<void()> prepare;  // run before each try, unarmed, the files just opened
  std::function<Outcome()> call;
  // A failed lookup may answer as if it found nothing: these are such answers.
  std::vector<Outcome> nothingFound = {};
};

class AllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sqliteCounted) << "SQLite was used before the test could count its allocations";
    VxSetMessageBoxHandler(&RecordBox, nullptr);
    INITDATABASE(folder.ConfigPath().c_str(), host.Window());
    std::string name = "abc";
    ASSERT_EQ(CREATNOTEFILE(name.data()), 1);
    folder.WriteConfig("abc");
    INITDATABASE(folder.ConfigPath().c_str(), host.Window());
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    for (const auto& [reference, text] : {std::pair{"ABC Gen 1:1", "alpha verse"},
                                          {"ABC Gen 1:29-3:2", "alpha range word"},
                                          {"ABC Jude", "alpha book"}}) {
      ASSERT_EQ(SAVENOTE(reference, text), 1);
    }
    CLOSEFILES(0);
    shownBoxes.clear();
  }
  void TearDown() override {
    CLOSEFILES(0);
    VxSetMessageBoxHandler(nullptr, nullptr);
  }
  // The file's notes and range entries; the record references an entry got are left out (each
  // add takes one past the largest there is), its place among the entries of its verse stays.
  NoteFileContents Contents() const {
    NoteFileContents contents;
    EXPECT_EQ(ReadContents(folder.NotePath("abc"), contents), "");
    for (RangeEntries* table : {&contents.rangeTable, &contents.wholeChapters}) {
      RangeEntries renumbered;
      std::map<std::uint16_t, std::uint32_t> placeOf;
      for (const auto& [entry, data] : *table)
        renumbered[{entry.first, placeOf[entry.first]++}] = data;
      *table = renumbered;
    }
    return contents;
  }

  NoteSetFolder folder;
  QuietHost host;
};

TEST_F(AllocationFailureTest, EverySqliteAndHeapAllocationFailsInTurn) {
  const NoteQueryRecord genesis1v30{0, 1, 1, 30};
  const auto none = [] {};
  const std::string snapshot = folder.NotePath("abc.snapshot");
  const std::string kept = folder.NotePath("abc.kept");
  const std::vector<SweepCase> cases = {
      {"SAVENOTE", [] { DELETENOTE("ABC Gen 1:2-50:1"); },
       [] {
         return Outcome{SAVENOTE("ABC Gen 1:2-50:1", "a long passage"), ""};
       }},
      {"SAVENOTE over a note", [] { SAVENOTE("ABC Gen 1:1", "alpha verse"); },
       [] {
         return Outcome{SAVENOTE("ABC Gen 1:1", "replaced"), ""};
       }},
      {"DELETENOTE", [] { SAVENOTE("ABC Gen 3:1-5:2", "to go"); },
       [] {
         return Outcome{DELETENOTE("ABC Gen 3:1-5:2"), ""};
       }},
      {"VxSaveNoteIf", [] { SAVENOTE("ABC Gen 1:1", "alpha verse"); },
       [] {
         return Outcome{VxSaveNoteIf("ABC Gen 1:1", "alpha verse", "changed"), ""};
       }},
      {"VxSaveNotes",
       [] {
         DELETENOTE("ABC Gen 2:1-3");
         SAVENOTE("ABC Gen 1:1", "alpha verse");
       },
       [] {
         const VxNoteToSave notes[] = {{"ABC Gen 2:1-3", "span"}, {"ABC Gen 1:1", "batch"}};
         return Outcome{VxSaveNotes(notes, 2), ""};
       }},
      {"VxSaveDatedNotes",
       [] {
         DELETENOTE("ABC Gen 2:1-3");
         SAVENOTE("ABC Gen 1:1", "alpha verse");
       },
       [] {
         const VxDatedNoteToSave notes[] = {{"ABC Gen 2:1-3", "span", 1500000000, 1600000000},
                                            {"ABC Gen 1:1", "dated", 0, 1600000000}};
         return Outcome{VxSaveDatedNotes(notes, 2), ""};
       }},
      {"VxRestoreNote",
       [] {
         SAVENOTE("ABC Gen 1:1", "alpha verse");
         SAVENOTE("ABC Gen 1:1", "replaced");
       },
       [] {
         const std::int64_t version = [] {
           const Paused paused;
           const VxHandle block = VxNoteVersions("ABC Gen 1:1");
           VxNoteVersion second{};
           const char* bytes = static_cast<const char*>(VxGlobalLock(block));
           std::memcpy(&second, bytes + sizeof(VxResultHeader) + sizeof(VxNoteVersion),
                       sizeof second);
           VxGlobalUnlock(block);
           VxGlobalFree(block);
           return second.version;
         }();
         return Outcome{VxRestoreNote("ABC Gen 1:1", version, "replaced"), ""};
       }},
      {"VxForgetHistory",
       [] {
         // Each run forgets the same: the two entries made here.
         VxForgetHistory(nullptr, 0, 1);
         SAVENOTE("ABC Gen 1:1", "other");
         SAVENOTE("ABC Gen 1:1", "alpha verse");
       },
       [] {
         return Outcome{VxForgetHistory(nullptr, 0, 1) > 0 ? 1 : 0, ""};
       }},
      {"SAVESUMMARYINFO", [] { SaveSummary("abc", "^^~ABC~@@<0<>0>"); },
       [] {
         const VxHandle block = [] {
           const Paused paused;
           return MakeTextBlock("^^~ABC~new@@<0<>0>");
         }();
         SAVESUMMARYINFO("abc", block);
         const Paused paused;
         VxGlobalFree(block);
         return Outcome{0, ""};
       }},
      {"CREATNOTEFILE", [&] { std::filesystem::remove(folder.NotePath("fresh")); },
       [] {
         std::string name = "fresh";
         return Outcome{CREATNOTEFILE(name.data()), ""};
       }},
      {"VxSnapshotNoteFile", [&] { std::filesystem::remove(snapshot); },
       [&] {
         const std::uint16_t made = VxSnapshotNoteFile("abc", snapshot.c_str());
         const Paused paused;
         EXPECT_EQ(std::filesystem::exists(snapshot), made == VX_DONE);
         EXPECT_EQ(PartialFilesIn(folder.NotesDir()), 0) << "a failed snapshot leaves nothing";
         return Outcome{made, ""};
       }},
      {"VxRestoreNoteFile",
       [&] {
         if (!std::filesystem::exists(kept)) {
           ASSERT_EQ(VxSnapshotNoteFile("abc", kept.c_str()), 1);
         }
         SAVENOTE("ABC Gen 2:1", "after the snapshot");
       },
       [&] {
         return Outcome{VxRestoreNoteFile("abc", kept.c_str()), ""};
       }},
      {"GETNOTE",
       none,
       [] {
         return Outcome{1, BlockText(GETNOTE("ABC Gen 1:29-3:2", nullptr, nullptr))};
       },
       {{1, "<no block>"}, {1, ""}}},
      {"GETNOTELIST",
       none,
       [&] {
         return Outcome{1, BlockText(GETNOTELIST(&genesis1v30))};
       },
       {{1, "<no block>"}}},
      {"ISTHEREANOTE",
       none,
       [&] {
         return Outcome{ISTHEREANOTE(&genesis1v30, 1), ""};
       },
       {{0, ""}}},
      {"FINDTEXT",
       none,
       [] {
         char noteRef[64] = "ABC";
         const std::int16_t found = FINDTEXT("word", noteRef, 3, 0);
         const Paused paused;
         return Outcome{found, noteRef};
       },
       {{-1, "ABC"}}},
      {"GETSUMMARY",
       none,
       [] {
         return Outcome{1, BlockText(GETSUMMARY("abc"))};
       },
       {{1, "<no block>"}, {1, ""}, {1, "^^~DEF~@@<0<>0>"}}},
  };

  FigureFile figures("allocation_failure");
  long points = 0;
  int unclear = 0, leaks = 0, silentLookups = 0;
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runOnce = [&](Countdown* countdown, long n) {
      CLOSEFILES(0);
      if (OPENFILES(host.Window()) != 1) ADD_FAILURE() << "the files do not open";
      c.prepare();
      shownBoxes.clear();
      const NoteFileContents before = Contents();
      if (countdown != nullptr) countdown->Arm(n);
      const Outcome outcome = c.call();
      if (countdown != nullptr) countdown->Disarm();
      return std::make_pair(outcome, before);
    };
    const auto [clean, cleanBefore] = runOnce(nullptr, 0);
    const NoteFileContents cleanAfter = Contents();
    ASSERT_TRUE(shownBoxes.empty()) << shownBoxes.front();
    // Memory the library keeps from call to call (its registry, SQLite's caches) has been taken
    // by now; what is still in use after the files are closed is the baseline.
    CLOSEFILES(0);
    std::vector<std::string>().swap(shownBoxes);
    long reached[2] = {0, 0};
    const long heapBefore = heapCountdown.live;
    const sqlite3_int64 sqliteBefore = sqlite3_memory_used();
    for (Countdown* countdown : {&sqliteCountdown, &heapCountdown}) {
      const std::string kind = countdown == &sqliteCountdown ? "sqlite" : "heap";
      long n = 0;
      for (;; ++n) {
        SCOPED_TRACE(kind + " allocation " + std::to_string(n));
        const auto [got, before] = runOnce(countdown, n);
        if (!countdown->tripped) {
          EXPECT_EQ(got, clean) << "an untouched call answers as the clean one: "
                                << testing::PrintToString(shownBoxes);
          break;
        }
        const NoteFileContents after = Contents();
        const bool sameAnswer = got == clean;
        const bool lookup = !c.nothingFound.empty();
        const bool nothing =
            std::find(c.nothingFound.begin(), c.nothingFound.end(), got) != c.nothingFound.end() ||
            (lookup && PartOf(got, clean));
        // A write that gave another answer than the clean one said why in a box. A lookup said
        // why, or answered as if it found less than there is (the lookups take a failed read for
        // a missing entry), never with something that is not there.
        if (!sameAnswer && shownBoxes.empty()) {
          if (lookup) {
            EXPECT_TRUE(nothing) << "result " << got.result << " \"" << got.text << "\"";
            ++silentLookups;
          } else {
            ADD_FAILURE() << "result " << got.result << " \"" << got.text << "\", no box";
            ++unclear;
          }
        }
        if (sameAnswer && shownBoxes.empty()) {
          EXPECT_TRUE(after == cleanAfter)
              << "a call that succeeded wrote what it writes: " << Difference(after, cleanAfter);
          EXPECT_EQ(
              static_cast<std::int64_t>(after.history.size() - before.history.size()),
              static_cast<std::int64_t>(cleanAfter.history.size() - cleanBefore.history.size()));
        } else {
          EXPECT_TRUE(after == before || after == cleanAfter) << "half a call was kept";
          // The history changes with the call, by as many entries as the clean call's, or not at
          // all; a change of the notes kept comes with its entries.
          const auto grew = static_cast<std::int64_t>(after.history.size() - before.history.size());
          const auto cleanGrew =
              static_cast<std::int64_t>(cleanAfter.history.size() - cleanBefore.history.size());
          EXPECT_TRUE(grew == cleanGrew || (grew == 0 && after == before))
              << "a change kept without its history entry, or an entry without its change: " << grew
              << " entries, " << cleanGrew << " in the clean call";
          if (!shownBoxes.empty() && cleanAfter != cleanBefore && c.nothingFound.empty()) {
            EXPECT_TRUE(after == before || sameAnswer) << "a failed write left the file as it was";
          }
        }
        ASSERT_LT(n, 5000) << "a call should reach a bounded number of allocations";
        if (HasFailure()) return;
      }
      reached[countdown == &sqliteCountdown ? 0 : 1] = n;
      points += n;
    }
    CLOSEFILES(0);
    std::vector<std::string>().swap(shownBoxes);
    if (heapCountdown.live > heapBefore || sqlite3_memory_used() > sqliteBefore) ++leaks;
    EXPECT_LE(heapCountdown.live, heapBefore) << "no heap block of the library is lost";
    EXPECT_LE(sqlite3_memory_used(), sqliteBefore) << "no SQLite allocation is lost";
    std::string figure = c.name;
    std::replace(figure.begin(), figure.end(), ' ', '_');
    figures.Set("points_sqlite_" + figure, reached[0]);
    figures.Set("points_heap_" + figure, reached[1]);
  }
  figures.Set("points", points);
  figures.Set("crashes", 0);  // the sweep ran to its end in this process
  figures.Set("leaks", leaks);
  figures.Set("unclear_failures", unclear);
  figures.Set("lookups_answering_less", silentLookups);
}

}  // namespace
}  // namespace vellix
