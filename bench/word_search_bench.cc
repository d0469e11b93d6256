// The word search (VxSearchWords) on the sets, beside its floor and peers in the same run:
// - the floor: the bare FTS5 query on the same word index, through a bare connection per file,
//   each in a read transaction of its own, counting the matching notes (what any answer must
//   find), and for the first page the same list sorted into Bible order;
// - the SQLite peer's LIKE over its plain notes table (a scan of every text; LIKE folds ASCII
//   only, so it is the peer of an ASCII word here);
// for one common word (in about 40% of the notes), one absent word, a prefix and a phrase; the
// library whole (every hit with the offsets of its matches) and as its first page of 100 hits,
// which is what vellix search asks for first.
// - The cost of keeping the index on each save: SAVENOTE beside the bare SQLite transaction of a
//   save with and without the word index's writes (save_floor, save_without_words_floor).
// - Building the index of a 50,000-note file: OPENFILES of a file whose index another program made
//   stale, beside OPENFILES of the same file when its index is current.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "lookup/word_query.h"
#include "note_sets.h"
#include "sqlite_peer.h"

namespace vellix::bench {
namespace {

struct WordQuery {
  const char* query;
  const char* like;  // the peer's LIKE pattern on ' ' || text || ' '
};
const WordQuery kQueries[] = {
    {"grace", "% grace%"},
    {"unicorn", "% unicorn%"},
    {"gra*", "% gra%"},
    {"\"grace light\"", "% grace light%"},
};

// The FTS5 query VxSearchWords runs for text.
std::string Fts5QueryOf(const char* text) {
  std::string query;
  std::string why;
  if (!TranslateWordQuery(text, false, false, query, why)) Fail(why);
  return "{text} : (" + query + ")";
}

// The floor's connections: one bare connection per file of the sets and its statement.
struct WordFloor {
  explicit WordFloor(NoteSets& sets) {
    for (int f = 0; f < kSetFiles; ++f) {
      files.push_back(std::make_unique<BareFile>(sets.PathOf(f)));
      matches.push_back(
          files.back()->Prepare("SELECT rowid FROM note_words WHERE note_words MATCH ?1"));
    }
  }
  // The keys of every matching note, file after file; sorted into Bible order (first verse, last
  // verse, file) and cut to `page` when page is not 0.
  long Run(const std::string& query, std::size_t page) {
    keys.clear();
    for (std::size_t f = 0; f < files.size(); ++f) {
      files[f]->Begin();
      sqlite3_bind_text(matches[f], 1, query.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(matches[f]) == SQLITE_ROW) {
        const auto key = static_cast<std::uint32_t>(sqlite3_column_int64(matches[f], 0));
        keys.push_back(static_cast<std::uint64_t>((key & 0xFFFF) << 16 | key >> 16) << 8 | f);
      }
      sqlite3_reset(matches[f]);
      files[f]->Commit();
    }
    if (page == 0) return static_cast<long>(keys.size());
    const std::size_t given = std::min(page, keys.size());
    std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(given), keys.end());
    return static_cast<long>(given);
  }
  std::vector<std::unique_ptr<BareFile>> files;
  std::vector<sqlite3_stmt*> matches;
  std::vector<std::uint64_t> keys;
};

// Arguments: the size, the query (kQueries) and the page (0: every hit, else its first hits).
void BM_SearchWords(benchmark::State& state) {
  const auto size = static_cast<int>(state.range(0));
  const WordQuery& q = kQueries[state.range(1)];
  const auto page = static_cast<std::uint32_t>(state.range(2));
  NoteSets& sets = Sets(size);
  SqlitePeer& peer = PeerOf(size);
  sets.Open();
  WordFloor floor(sets);
  const std::string query = Fts5QueryOf(q.query);
  std::vector<Workload> workloads = {
      {"library",
       [&] {
         return static_cast<long>(
             TakeCount(VxSearchWords(q.query, nullptr, nullptr, 0, 0, page, nullptr)));
       }},
      {"fts5_floor", [&] { return floor.Run(query, page); }},
  };
  // LIKE answers every matching note; beside a page it answers another count.
  if (page == 0) {
    workloads.push_back({"like_peer", [&] { return static_cast<long>(peer.CountLike(q.like)); }});
  }
  RunInTurns(state, workloads);
  state.counters["hits"] = static_cast<double>(floor.Run(query, 0));
}
BENCHMARK(BM_SearchWords)
    ->Apply([](Registration* b) {
      OnSets(b, {"query", "page"}, {{0, 1, 2, 3}, {0, 100}});
    })
    ->Unit(benchmark::kMillisecond);

// SAVENOTE of a note with its text and that text with a word more, in turns (so the index
// changes at every save, and the sets are as they were after an even number of saves), in one
// file of the sets, beside the bare transaction of that save (the record replaced, the stamp
// written, synced as the library syncs) with the word index's writes and without them, on a copy of
// the same file (a write by another connection to the library's file would leave its index behind,
// to be built again by the next save): what keeping the index costs a save.
void BM_SaveWithWordIndex(benchmark::State& state) {
  const auto size = static_cast<int>(state.range(0));
  NoteSets& sets = Sets(size);
  sets.Open();
  const SetNote note = SetNotesOf(0, size).front();
  const std::string request = sets.Codes()[0] + " " + note.reference;
  const std::string texts[2] = {note.text, note.text + " amen"};
  if (SAVENOTE(request.c_str(), texts[0].c_str()) != 1) Fail("SAVENOTE failed");
  const std::string copy = BenchFolder("save" + std::to_string(size)) + "/copy";
  {
    std::ifstream from(sets.PathOf(0), std::ios::binary);
    std::ofstream to(copy, std::ios::binary);
    to << from.rdbuf();
  }
  BareFile bare(copy);
  const NoteKey key = NoteKeyOf(note.first, note.last);
  const std::string data[2] = {texts[0] + '\0', texts[1] + '\0'};
  sqlite3_stmt* begin = bare.Prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* old = bare.Prepare("SELECT data FROM note_records WHERE key = ?1");
  sqlite3_stmt* store = bare.Prepare(
      "INSERT INTO note_records(key, data) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET data = "
      "excluded.data");
  sqlite3_stmt* stamp =
      bare.Prepare("INSERT OR REPLACE INTO note_file_state(name, value) VALUES('written', 0)");
  sqlite3_stmt* remove = bare.Prepare(
      "INSERT INTO note_words(note_words, rowid, text, folded) VALUES('delete', ?1, ?2, ?2)");
  sqlite3_stmt* insert =
      bare.Prepare("INSERT INTO note_words(rowid, text, folded) VALUES(?1, ?2, ?2)");
  sqlite3_stmt* commit = bare.Prepare("COMMIT");
  const auto step = [](sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW) Fail("a floor statement failed");
  };
  const auto words = [&](sqlite3_stmt* statement, const std::string& text) {
    sqlite3_bind_int64(statement, 1, key);
    sqlite3_bind_text(statement, 2, text.c_str(), -1, SQLITE_STATIC);
    step(statement);
  };
  int indexed = 0;  // the text the copy's index holds
  int stored = 0;   // the text its record holds
  const auto save = [&](bool withWords) {
    stored = withWords ? 1 - indexed : 1 - stored;
    step(begin);
    sqlite3_bind_int64(old, 1, key);
    step(old);
    sqlite3_bind_int64(store, 1, key);
    sqlite3_bind_blob(store, 2, data[stored].data(), static_cast<int>(data[stored].size()),
                      SQLITE_STATIC);
    step(store);
    if (withWords) {
      words(remove, texts[indexed]);
      words(insert, texts[stored]);
      indexed = stored;
    }
    step(stamp);
    step(commit);
    return 1L;
  };
  int saved = 0;
  RunInTurns(state, {{"library",
                      [&] {
                        saved = 1 - saved;
                        return static_cast<long>(SAVENOTE(request.c_str(), texts[saved].c_str()));
                      }},
                     {"save_floor", [&] { return save(true); }},
                     {"save_without_words_floor", [&] { return save(false); }}});
  if (SAVENOTE(request.c_str(), texts[0].c_str()) != 1) Fail("SAVENOTE failed");
}
BENCHMARK(BM_SaveWithWordIndex)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMillisecond);

// Building the word index of a file of 50,000 notes (file 0 of the large sets, copied): OPENFILES
// of the copy after another program left its index behind (its words stamp deleted), which builds
// it in one transaction, beside OPENFILES of the copy with its index current (open_floor) and the
// bare FTS5 build of the same texts in one transaction on a second copy, with FTS5's own folding
// only (fts5_build_floor).
void BM_BuildWordIndex(benchmark::State& state) {
  NoteSets& sets = Sets(kLargeSets);
  const std::string folder = BenchFolder("build");
  const auto copyOf = [&](const std::string& to) {
    std::ifstream from(sets.PathOf(0), std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << from.rdbuf();
  };
  copyOf(folder + "/b50");
  copyOf(folder + "/bare");
  BareFile stale(folder + "/b50");
  sqlite3_stmt* forget = stale.Prepare("DELETE FROM note_file_state WHERE name = 'words'");
  BareFile bare(folder + "/bare");
  const auto open = [&] {
    CLOSEFILES(0);
    ForgetOpenFiles();
    OpenThroughInterface(folder, "b50");
    return 1L;
  };
  RunInTurns(state,
             {{"library",
               [&] {
                 CLOSEFILES(0);
                 sqlite3_step(forget);
                 sqlite3_reset(forget);
                 return open();
               }},
              {"open_floor", open},
              {"fts5_build_floor", [&] {
                 bare.Exec("BEGIN IMMEDIATE");
                 bare.Exec("INSERT INTO note_words(note_words) VALUES('delete-all')");
                 bare.Exec(
                     "INSERT INTO note_words(rowid, text, folded) SELECT key, CAST(data AS TEXT), "
                     "CAST(data AS TEXT) FROM note_records WHERE key <> 0");
                 bare.Exec("COMMIT");
                 return 1L;
               }}});
  CLOSEFILES(0);
  ForgetOpenFiles();
}
BENCHMARK(BM_BuildWordIndex)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellix::bench
