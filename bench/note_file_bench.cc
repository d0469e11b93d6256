// SAVENOTE and DELETENOTE through the interface, of single-verse notes and of a note over a long
// range (Genesis 1:29 to 50:1: 4 RANGE_TABLE and 48 WHOLE_CHAPTER_TABLE entries), on a note file
// that already holds 10,000 notes. Beside each, in the same run, its floor: one bare SQLite
// transaction (BEGIN IMMEDIATE ... COMMIT, the same journal and sync settings) that writes or
// deletes the same rows in a copy of the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "indexlib/index_file.h"
#include "indexlib/index_key.h"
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
constexpr int kFloorRounds = 60;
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

// The bare transactions of the floor on a copy of the prefilled file.
class FloorFile {
 public:
  explicit FloorFile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail();
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    Prepare(begin, "BEGIN IMMEDIATE");
    Prepare(commit, "COMMIT");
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
  ~FloorFile() {
    for (sqlite3_stmt* s : {begin, commit, insertNote, deleteNote, insertEntry[0], insertEntry[1],
                            deleteEntry[0], deleteEntry[1]}) {
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
  }

  // One transaction that writes (or deletes) the note row of reference and its range rows.
  void Transaction(const std::string& reference, bool write) {
    const RangeEntryPlan plan = PlanRangeEntries(Reference(reference));
    const auto key = KeyBytes(plan.key);
    Step(begin);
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
  sqlite3_stmt* insertNote = nullptr;
  sqlite3_stmt* deleteNote = nullptr;
  sqlite3_stmt* insertEntry[2] = {};
  sqlite3_stmt* deleteEntry[2] = {};
};

// A notes folder with one file of 10,000 notes (one in ten a range of two verses with its range
// entries), opened through the interface by a host window, and the floor's copy of that file.
class NoteBench {
 public:
  NoteBench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::create_directory(folder + "/notes");
    Prefill(folder + "/notes/bench");
    std::filesystem::copy_file(folder + "/notes/bench", folder + "/floor");
    floor = std::make_unique<FloorFile>(folder + "/floor");

    std::ofstream(folder + "/host.ini")
        << "[Path]\nNotes=" << folder << "/notes\n[Annotation Files]\nNotesToView=bench\n";
    VxSetMessageBoxHandler(&CountBox, this);
    if (INITDATABASE((folder + "/host.ini").c_str(), host.Window()) != 1 ||
        OPENFILES(host.Window()) != 1) {
      std::abort();
    }
  }
  ~NoteBench() {
    CLOSEFILES(0);  // before the host's window goes with the members
    VxSetMessageBoxHandler(nullptr, nullptr);
    floor.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  FloorFile& Floor() { return *floor; }
  int boxes = 0;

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

  static int CountBox(void* user, VxWindow, const char* text, const char* caption, unsigned) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    ++static_cast<NoteBench*>(user)->boxes;
    return IDOK;
  }

  std::string folder;
  std::unique_ptr<FloorFile> floor;
  BenchHost host;
};

NoteBench& Bench() {
  static NoteBench bench;
  return bench;
}

// The floor of one shape and operation in nanoseconds: the mean of kFloorRounds bare transactions,
// each undone by an untimed one.
double FloorNanos(Shape shape, bool write) {
  static double floors[2][2] = {};
  double& floor = floors[static_cast<int>(shape)][write ? 1 : 0];
  if (floor != 0) return floor;
  std::chrono::duration<double> spent{};
  for (int round = 0; round < kFloorRounds; ++round) {
    const std::string reference = ReferenceOf(shape, round);
    if (!write) Bench().Floor().Transaction(reference, true);
    const auto begin = std::chrono::steady_clock::now();
    Bench().Floor().Transaction(reference, write);
    spent += Since(begin);
    if (write) Bench().Floor().Transaction(reference, false);
  }
  floor = spent.count() * 1e9 / kFloorRounds;
  return floor;
}

// Times the saves (write) or the deletes of the shape through the interface; the opposite call
// that keeps the file at 10,000 notes runs untimed between them.
void RunNoteCalls(benchmark::State& state, Shape shape, bool write) {
  NoteBench& bench = Bench();
  const double floor = FloorNanos(shape, write);
  std::chrono::duration<double> spent{};
  int round = 0;
  for (auto _ : state) {
    const std::string request = "BEN " + ReferenceOf(shape, round++);
    if (!write && SAVENOTE(request.c_str(), kNoteText.c_str()) != 1) state.SkipWithError("save");
    const auto begin = std::chrono::steady_clock::now();
    const uint16_t result =
        write ? SAVENOTE(request.c_str(), kNoteText.c_str()) : DELETENOTE(request.c_str());
    const auto took = Since(begin);
    if (result != 1) state.SkipWithError(write ? "SAVENOTE failed" : "DELETENOTE failed");
    spent += took;
    state.SetIterationTime(took.count());
    if (write && DELETENOTE(request.c_str()) != 1) state.SkipWithError("delete");
  }
  if (bench.boxes != 0) state.SkipWithError("a message box was shown");
  const double perCall = spent.count() * 1e9 / static_cast<double>(state.iterations());
  state.counters["ns_per_call"] = perCall;
  state.counters["floor_ns"] = floor;
  state.counters["x_floor"] = perCall / floor;
}

void BM_SaveNote(benchmark::State& state) {
  RunNoteCalls(state, static_cast<Shape>(state.range(0)), true);
}
BENCHMARK(BM_SaveNote)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_DeleteNote(benchmark::State& state) {
  RunNoteCalls(state, static_cast<Shape>(state.range(0)), false);
}
BENCHMARK(BM_DeleteNote)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The floor itself as a workload, so its spread shows beside the calls.
void BM_BareTransactionFloor(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const bool write = state.range(1) != 0;
  int round = 0;
  for (auto _ : state) {
    const std::string reference = ReferenceOf(shape, round++);
    if (!write) Bench().Floor().Transaction(reference, true);
    const auto begin = std::chrono::steady_clock::now();
    Bench().Floor().Transaction(reference, write);
    state.SetIterationTime(Since(begin).count());
    if (write) Bench().Floor().Transaction(reference, false);
  }
}
BENCHMARK(BM_BareTransactionFloor)
    ->ArgNames({"long", "write"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellix::bench
