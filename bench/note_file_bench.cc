// SAVENOTE and DELETENOTE through the interface, of single-verse notes and of a note over a long
// range (Genesis 1:29 to 50:1: 4 RANGE_TABLE and 48 WHOLE_CHAPTER_TABLE entries), on a note file
// that already holds 10,000 notes; and SAVENOTE, DELETENOTE and VxSaveNoteIf (of a note the caller
// found none on) of new single-verse notes in one file of the ten note sets of 5,000 and of
// 50,000 notes a file (note_sets.h), all ten open. Beside each, in the same iteration, its floor:
// one bare SQLite transaction (BEGIN IMMEDIATE ... COMMIT, the same journal and sync settings)
// that writes or deletes the same rows in a copy of the same file (for VxSaveNoteIf after reading
// the note's key inside it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "indexlib/index_file.h"
#include "indexlib/index_key.h"
#include "note_sets.h"
#include "notefile/note_file.h"
#include "notefile/range_entry_plan.h"
#include "notefile/range_table.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

constexpr int kPrefilledNotes = 10000;
constexpr const char* kLongReference = "Gen 1:29-50:1";
const std::string kNoteText =
    "A note of the length notes often have: a thought on the verse, a line or two of text.";

enum class Shape { kSingleVerse, kLongRange };

// The prefilled file holds verses 1, 4, 7, ...; the single-verse notes measured use 2, 5, 8, ...
std::string SingleVerseReference(int round) {
  const auto verse = static_cast<VerseIndex>(2 + 3 * (round % kPrefilledNotes));
  return TheVersification().ReferenceText(verse).ToString();
}

std::string ReferenceOf(Shape shape, int round) {
  return shape == Shape::kSingleVerse ? SingleVerseReference(round) : kLongReference;
}

std::chrono::duration<double> Since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::steady_clock::now() - begin;
}

// The bare transactions of the floor on a copy of a note file.
class WriteFloor {
 public:
  explicit WriteFloor(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail();
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    Prepare(begin, "BEGIN IMMEDIATE");
    Prepare(commit, "COMMIT");
    Prepare(readNote, "SELECT data FROM note_records WHERE key = ?1");
    Prepare(insertNote, "INSERT INTO note_records(key, data) VALUES (?1, ?2)");
    Prepare(deleteNote, "DELETE FROM note_records WHERE key = ?1");
    const char* tables[] = {"range_table", "whole_chapter_table"};
    for (int t = 0; t < 2; ++t) {
      Prepare(insertEntry[t],
              std::string("INSERT INTO ") + tables[t] + "(key, ref, data) VALUES (?1, ?2, ?3)");
      Prepare(deleteEntry[t],
              std::string("DELETE FROM ") + tables[t] + " WHERE key = ?1 AND ref = ?2");
    }
  }
  ~WriteFloor() {
    for (sqlite3_stmt* s : {begin, commit, readNote, insertNote, deleteNote, insertEntry[0],
                            insertEntry[1], deleteEntry[0], deleteEntry[1]}) {
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
  }
  WriteFloor(const WriteFloor&) = delete;
  WriteFloor& operator=(const WriteFloor&) = delete;

  // One transaction that writes (or deletes) the note row of reference and its range rows; with
  // readFirst it reads the note's key first, as a save that tests the note does.
  void Transaction(const std::string& reference, bool write, bool readFirst = false) {
    const RangeEntryPlan plan = PlanRangeEntries(Reference(reference));
    const auto key = KeyBytes(plan.key);
    Step(begin);
    if (readFirst) {
      sqlite3_bind_int64(readNote, 1, plan.key);
      if (sqlite3_step(readNote) != SQLITE_DONE) Fail();
      sqlite3_reset(readNote);
    }
    sqlite3_bind_int64(write ? insertNote : deleteNote, 1, plan.key);
    if (write) sqlite3_bind_blob(insertNote, 2, kNoteText.c_str(), kNoteText.size() + 1, nullptr);
    Step(write ? insertNote : deleteNote);
    std::int64_t ref = 1000000;
    const auto entry = [&](int table, VerseIndex verse) {
      sqlite3_stmt* s = write ? insertEntry[table] : deleteEntry[table];
      sqlite3_bind_int(s, 1, verse);
      sqlite3_bind_int64(s, 2, ++ref);
      if (write) sqlite3_bind_blob(s, 3, key.data(), 4, nullptr);
      Step(s);
      return Status::Ok();
    };
    ForEachVerse(plan.startVerses, [&](VerseIndex v) { return entry(0, v); });
    ForEachVerse(plan.endVerses, [&](VerseIndex v) { return entry(0, v); });
    ForEachWholeChapter(plan.middle, [&](VerseIndex w) { return entry(1, w); });
    Step(commit);
  }

 private:
  [[noreturn]] void Fail() {
    std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  void Prepare(sqlite3_stmt*& statement, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail();
  }
  void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) Fail();
    sqlite3_reset(statement);
  }

  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* readNote = nullptr;
  sqlite3_stmt* insertNote = nullptr;
  sqlite3_stmt* deleteNote = nullptr;
  sqlite3_stmt* insertEntry[2] = {};
  sqlite3_stmt* deleteEntry[2] = {};
};

int boxesShown = 0;

int CountBox(void*, VxWindow, const char* text, const char* caption, unsigned) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  ++boxesShown;
  return IDOK;
}

// The message boxes shown since the first call, which installs the handler that prints them.
int Boxes() {
  static const bool installed = [] {
    VxSetMessageBoxHandler(&CountBox, nullptr);
    return true;
  }();
  (void)installed;
  return boxesShown;
}

// A note file the calls write to, open through the interface with the files of its list, a copy
// of it for the floor, and the references of the notes measured, none of which it holds.
struct WriteTarget {
  std::function<void()> open;
  std::string code;
  std::vector<std::string> references;
  WriteFloor* floor = nullptr;
};

// A notes folder with one file of 10,000 notes (one in ten a range of two verses with its range
// entries): the target of the single verses (2, 5, 8, ...) and of the long range.
class NoteBench {
 public:
  NoteBench() {
    const std::string folder = BenchFolder("note_file");
    notesDir = folder + "/notes";
    std::filesystem::create_directory(notesDir);
    Prefill(notesDir + "/bench");
    std::filesystem::copy_file(notesDir + "/bench", folder + "/floor");
    floor = std::make_unique<WriteFloor>(folder + "/floor");
    for (const Shape shape : {Shape::kSingleVerse, Shape::kLongRange}) {
      WriteTarget& target = targets[static_cast<int>(shape)];
      target.open = [this] { OpenThroughInterface(notesDir, "bench"); };
      target.code = "BEN";
      for (int round = 0; round < (shape == Shape::kSingleVerse ? 1000 : 1); ++round) {
        target.references.push_back(ReferenceOf(shape, round));
      }
      target.floor = floor.get();
    }
  }

  WriteTarget& Target(Shape shape) { return targets[static_cast<int>(shape)]; }

 private:
  // Written with the library's own pieces in one transaction, so setting up takes a second, not
  // 10,000 synced commits.
  static void Prefill(const std::string& path) {
    NoteFile file(path, 0);
    file.Register();
    WriteScope scope(file.Index());
    bool isNew = false;
    if (!file.PutNote(Reference("Summary"), "^^~BEN~@@<0<>0>", isNew).ok()) std::abort();
    const Versification& v = TheVersification();
    for (int i = 0; i < kPrefilledNotes; ++i) {
      const auto verse = static_cast<VerseIndex>(1 + 3 * i);
      std::string reference = v.ReferenceText(verse).ToString();
      const VerseTriple at = v.Decode(verse);
      const bool range = i % 10 == 0 && at.verse < v.VersesInChapter(at.book, at.chapter);
      if (range) reference += "-" + std::to_string(at.verse + 1);
      if (!file.PutNote(Reference(reference), kNoteText, isNew).ok()) std::abort();
      if (range && !SaveRange(file, Reference(reference)).ok()) std::abort();
    }
    if (!scope.Commit().ok()) std::abort();
  }

  std::string notesDir;
  WriteTarget targets[2];
  std::unique_ptr<WriteFloor> floor;
};

NoteBench& Bench() {
  static NoteBench bench;
  return bench;
}

// The sets' file P05 and a copy of it, with 200 verses on which it holds no note.
WriteTarget& SetsTarget(int notesPerFile) {
  static std::map<int, WriteTarget> targets;
  static std::map<int, std::unique_ptr<WriteFloor>> floors;
  WriteTarget& target = targets[notesPerFile];
  if (target.floor != nullptr) return target;
  constexpr int kFile = 5;
  NoteSets& sets = Sets(notesPerFile);
  target.open = [&sets] { sets.Open(); };
  target.code = sets.Codes()[kFile];
  const Versification& v = TheVersification();
  for (unsigned step = 0; target.references.size() < 200; ++step) {
    const auto verse = static_cast<VerseIndex>(1 + step * 7919u % v.LastVerse());
    if (!Hit(sets.Floor(kFile).note, NoteKeyOf(verse, verse))) {
      target.references.push_back(v.ReferenceText(verse).ToString());
    }
  }
  const std::string copy = BenchFolder("write_floor" + std::to_string(notesPerFile)) + "/floor";
  std::filesystem::copy_file(sets.PathOf(kFile), copy);
  floors[notesPerFile] = std::make_unique<WriteFloor>(copy);
  target.floor = floors[notesPerFile].get();
  return target;
}

enum class Call { kSave, kDelete, kSaveIf };

// Times the call through the interface and the floor's transaction, one after the other in each
// iteration, on the next of the target's references; the opposite call that keeps each file as
// it was (a delete after a save, a save before a delete) runs untimed around them.
void RunNoteCalls(benchmark::State& state, WriteTarget& target, Call call) {
  target.open();
  const int boxes = Boxes();
  const bool write = call != Call::kDelete;
  std::chrono::duration<double> library{};
  std::chrono::duration<double> floor{};
  std::size_t round = 0;
  for (auto _ : state) {
    const std::string& reference = target.references[round++ % target.references.size()];
    const std::string request = target.code + " " + reference;
    if (!write && SAVENOTE(request.c_str(), kNoteText.c_str()) != 1) state.SkipWithError("save");
    auto begin = std::chrono::steady_clock::now();
    const uint16_t result = call == Call::kSave ? SAVENOTE(request.c_str(), kNoteText.c_str())
                            : call == Call::kDelete
                                ? DELETENOTE(request.c_str())
                                : VxSaveNoteIf(request.c_str(), nullptr, kNoteText.c_str());
    const auto took = Since(begin);
    if (result != (call == Call::kSaveIf ? VX_CHANGE_SAVED : 1))
      state.SkipWithError("the call failed");
    if (write && DELETENOTE(request.c_str()) != 1) state.SkipWithError("delete");
    if (!write) target.floor->Transaction(reference, true);
    begin = std::chrono::steady_clock::now();
    target.floor->Transaction(reference, write, call == Call::kSaveIf);
    floor += Since(begin);
    if (write) target.floor->Transaction(reference, false);
    library += took;
    state.SetIterationTime(took.count());
  }
  if (Boxes() != boxes) state.SkipWithError("a message box was shown");
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us"] = library.count() * 1e6 / iterations;
  state.counters["floor_us"] = floor.count() * 1e6 / iterations;
  state.counters["x_floor"] = library.count() / floor.count();
}

void BM_SaveNote(benchmark::State& state) {
  RunNoteCalls(state, Bench().Target(static_cast<Shape>(state.range(0))), Call::kSave);
}
BENCHMARK(BM_SaveNote)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_DeleteNote(benchmark::State& state) {
  RunNoteCalls(state, Bench().Target(static_cast<Shape>(state.range(0))), Call::kDelete);
}
BENCHMARK(BM_DeleteNote)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Argument of the three: the notes per file of the sets.
void BM_SaveNoteInSets(benchmark::State& state) {
  RunNoteCalls(state, SetsTarget(static_cast<int>(state.range(0))), Call::kSave);
}
void BM_DeleteNoteInSets(benchmark::State& state) {
  RunNoteCalls(state, SetsTarget(static_cast<int>(state.range(0))), Call::kDelete);
}
void BM_SaveNoteIfInSets(benchmark::State& state) {
  RunNoteCalls(state, SetsTarget(static_cast<int>(state.range(0))), Call::kSaveIf);
}
BENCHMARK(BM_SaveNoteInSets)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteNoteInSets)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNoteIfInSets)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellix::bench
