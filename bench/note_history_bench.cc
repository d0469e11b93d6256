// The cost of a note's history: SAVENOTE over a note of one file of the ten note sets (all ten
// open), which keeps the text it replaces as a history entry, beside two floors in the same
// iteration on a copy of the same file: the bare transaction of a save without history (read the
// record, replace it) and the same with the history entry written (read the record, insert the
// entry, replace the record). Each save stores a text not stored before, so each changes the note
// (SQLite writes nothing, and syncs nothing, for a row rewritten with its own bytes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "note_sets.h"
#include "reftext/note_key.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

constexpr int kFile = 5;
const std::string kText =
    "A note of the length notes often have: a thought on the verse, a line or two of text, ";

// A text no save has stored yet, of about the length of kText, so every save changes its note.
std::string NextText() {
  static long count = 0;
  return kText + std::to_string(++count);
}

// A copy of the file, and the statements of both floors on it.
struct HistoryFloor {
  explicit HistoryFloor(const std::string& path) : file(path) {
    read = file.Prepare("SELECT data FROM note_records WHERE key = ?1");
    replace = file.Prepare("UPDATE note_records SET data = ?2 WHERE key = ?1");
    keep = file.Prepare(
        "INSERT INTO note_history(key, time, kind, data, left_fingerprint) "
        "VALUES(?1, strftime('%s'), 2, ?2, 1)");
  }
  // One save of text over the note under key, with or without its history entry.
  long Save(std::int64_t key, const std::string& text, bool withHistory) {
    file.Begin();
    sqlite3_bind_int64(read, 1, key);
    if (sqlite3_step(read) != SQLITE_ROW) Fail("the floor's note is missing");
    if (withHistory) {
      sqlite3_bind_int64(keep, 1, key);
      sqlite3_bind_blob(keep, 2, sqlite3_column_blob(read, 0), sqlite3_column_bytes(read, 0),
                        SQLITE_TRANSIENT);
      if (sqlite3_step(keep) != SQLITE_DONE) Fail("the floor's history entry");
      sqlite3_reset(keep);
    }
    sqlite3_reset(read);
    sqlite3_bind_int64(replace, 1, key);
    sqlite3_bind_blob(replace, 2, text.c_str(), static_cast<int>(text.size() + 1), nullptr);
    if (sqlite3_step(replace) != SQLITE_DONE) Fail("the floor's save");
    sqlite3_reset(replace);
    file.Commit();
    return 1;
  }

  BareFile file;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* replace = nullptr;
  sqlite3_stmt* keep = nullptr;
};

// The single-verse notes file P05 holds, by reference and key, and the floor's copy of the file.
struct ReplaceTarget {
  std::vector<std::pair<std::string, std::int64_t>> notes;
  std::unique_ptr<HistoryFloor> floor;
};

ReplaceTarget& Target(int notesPerFile) {
  static std::map<int, ReplaceTarget> targets;
  ReplaceTarget& target = targets[notesPerFile];
  if (target.floor != nullptr) return target;
  NoteSets& sets = Sets(notesPerFile);
  const Versification& v = TheVersification();
  for (unsigned step = 0; target.notes.size() < 100 && step < 100000; ++step) {
    const auto verse = static_cast<VerseIndex>(1 + step * 7919u % v.LastVerse());
    const std::int64_t key = NoteKeyOf(verse, verse);
    if (Hit(sets.Floor(kFile).note, key)) {
      target.notes.emplace_back(v.ReferenceText(verse).ToString(), key);
    }
  }
  if (target.notes.empty()) Fail("no single-verse note in the set");
  // The history table comes with the first write; the copy is taken after it.
  sets.Open();
  const std::string request = sets.Codes()[kFile] + " " + target.notes[0].first;
  if (SAVENOTE(request.c_str(), NextText().c_str()) != 1) Fail("the first save");
  const std::string copy = BenchFolder("history_floor" + std::to_string(notesPerFile)) + "/floor";
  std::filesystem::copy_file(sets.PathOf(kFile), copy);
  target.floor = std::make_unique<HistoryFloor>(copy);
  return target;
}

void BM_ReplaceNoteInSets(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  ReplaceTarget& target = Target(static_cast<int>(state.range(0)));
  sets.Open();
  const std::string& code = sets.Codes()[kFile];
  const auto next = [&](std::size_t& at) -> const std::pair<std::string, std::int64_t>& {
    return target.notes[at++ % target.notes.size()];
  };
  std::size_t libraryRound = 0, floorRound = 0, historyRound = 0;
  RunInTurns(
      state,
      {{"library",
        [&] {
          const std::string request = code + " " + next(libraryRound).first;
          return long{SAVENOTE(request.c_str(), NextText().c_str())};
        }},
       {"floor", [&] { return target.floor->Save(next(floorRound).second, NextText(), false); }},
       {"floor_history",
        [&] { return target.floor->Save(next(historyRound).second, NextText(), true); }}});
}
BENCHMARK(BM_ReplaceNoteInSets)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellix::bench
