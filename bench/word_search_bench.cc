// The word search (VxSearchWords) on the sets, beside its floor and peers in the same run:
// - the floor: the bare FTS5 query on the same word index, through a bare connection per file,
//   each in a read transaction of its own that reads the index's stamp first (an answer needs to
//   know the index is current), reading what the answer holds: every matching note's
//   text and the offsets of its matches (FTS5's own tokenizer over the text, mapped through the
//   row's match positions), sorted into Bible order; for the first page, the keys of every
//   matching note sorted, then the page's texts and offsets only;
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
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "lookup/word_query.h"
#include "note_sets.h"
#include "platform/global_memory.h"
#include "reftext/note_key.h"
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

// floor_matches(note_words, data): the byte offset and length of every match of the row's query in
// the text of data, as 32-bit pairs in a blob, found the bare way: FTS5's own tokenizer run over
// the stored text (its own folding; the note sets' texts are ASCII, so its tokens are the index's)
// and the row's match positions mapped onto its tokens.
void FloorMatches(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int,
                  sqlite3_value** values) {
  const char* data = static_cast<const char*>(sqlite3_value_blob(values[0]));
  const std::string_view text(data == nullptr ? "" : data);
  std::vector<std::pair<int, int>> tokens;
  api->xTokenize(fts, text.data(), static_cast<int>(text.size()), &tokens,
                 [](void* into, int, const char*, int, int start, int end) {
                   static_cast<std::vector<std::pair<int, int>>*>(into)->emplace_back(start, end);
                   return SQLITE_OK;
                 });
  int count = 0;
  api->xInstCount(fts, &count);
  std::vector<std::uint32_t> pairs;
  for (int i = 0; i < count; ++i) {
    int phrase = 0, column = 0, offset = 0;
    api->xInst(fts, i, &phrase, &column, &offset);
    const auto first = static_cast<std::size_t>(offset);
    const std::size_t last = first + static_cast<std::size_t>(api->xPhraseSize(fts, phrase)) - 1;
    if (last >= tokens.size()) continue;
    pairs.push_back(static_cast<std::uint32_t>(tokens[first].first));
    pairs.push_back(static_cast<std::uint32_t>(tokens[last].second - tokens[first].first));
  }
  sqlite3_result_blob(context, pairs.data(), static_cast<int>(pairs.size() * 4), SQLITE_TRANSIENT);
}

void DefineFloorMatches(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr);
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (api == nullptr ||
      api->xCreateFunction(api, "floor_matches", nullptr, FloorMatches, nullptr) != SQLITE_OK) {
    Fail("cannot define floor_matches");
  }
}

// One hit as the floor reads it: its place in Bible order, its key and the offsets of its matches
// (the answer holds no texts: the benchmark asks for none).
struct FloorHit {
  std::uint64_t order;  // first verse, last verse, file
  std::uint32_t key;
  std::vector<std::uint32_t> matches;
};

// The floor's connections: one bare connection per file of the sets and its statements.
struct WordFloor {
  explicit WordFloor(NoteSets& sets) {
    for (int f = 0; f < kSetFiles; ++f) {
      files.push_back(std::make_unique<BareFile>(sets.PathOf(f)));
      DefineFloorMatches(files.back()->Connection());
      stampOf.push_back(
          files.back()->Prepare("SELECT value FROM note_file_state WHERE name = 'words'"));
      keysOf.push_back(
          files.back()->Prepare("SELECT rowid FROM note_words WHERE note_words MATCH ?1"));
      const char* read =
          "SELECT n.key, n.data, floor_matches(note_words, n.data) FROM note_words JOIN "
          "note_records n ON n.key = note_words.rowid WHERE note_words MATCH ?1";
      hitsOf.push_back(files.back()->Prepare(read));
      hitsAmong.push_back(files.back()->Prepare(
          (std::string(read) + " AND +note_words.rowid IN (SELECT value FROM json_each(?2))")
              .c_str()));
    }
  }
  static std::uint64_t OrderOf(std::uint32_t key, std::size_t file) {
    return static_cast<std::uint64_t>((key & 0xFFFF) << 16 | key >> 16) << 8 | file;
  }
  // Steps statement, adding each row's hit.
  void ReadHits(sqlite3_stmt* statement, std::size_t file) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto key = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
      const auto* matches = static_cast<const std::uint32_t*>(sqlite3_column_blob(statement, 2));
      const auto pairs = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)) / 4;
      hits.push_back(
          {OrderOf(key, file), key, std::vector<std::uint32_t>(matches, matches + pairs)});
    }
    sqlite3_reset(statement);
  }
  // What the answer of every hit needs: every matching note with its text and the offsets of its
  // matches, in Bible order. For a page (page not 0): the keys of every matching note (the page's
  // order needs them all), the page's first hits among them, and only their texts and offsets.
  long Run(const std::string& query, std::size_t page) {
    hits.clear();
    keys.clear();
    std::vector<std::string> lists(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
      Begin(f);
      if (page == 0) {
        sqlite3_bind_text(hitsOf[f], 1, query.c_str(), -1, SQLITE_STATIC);
        ReadHits(hitsOf[f], f);
        files[f]->Commit();
        continue;
      }
      sqlite3_bind_text(keysOf[f], 1, query.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(keysOf[f]) == SQLITE_ROW) {
        keys.push_back(OrderOf(static_cast<std::uint32_t>(sqlite3_column_int64(keysOf[f], 0)), f));
      }
      sqlite3_reset(keysOf[f]);
      files[f]->Commit();
    }
    if (page == 0) return Given();
    const std::size_t given = std::min(page, keys.size());
    std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(given), keys.end());
    for (std::size_t i = 0; i < given; ++i) {
      const std::uint64_t order = keys[i];
      const auto key = static_cast<std::uint32_t>((order >> 8 & 0xFFFF) << 16 | order >> 24);
      std::string& list = lists[order & 0xFF];
      list += (list.empty() ? "[" : ",") + std::to_string(key);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
      if (lists[f].empty()) continue;
      lists[f] += "]";
      Begin(f);
      sqlite3_bind_text(hitsAmong[f], 1, query.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(hitsAmong[f], 2, lists[f].c_str(), -1, SQLITE_STATIC);
      ReadHits(hitsAmong[f], f);
      files[f]->Commit();
    }
    return Given();
  }
  // The hits in Bible order, each with its reference formatted, as many as one result block holds
  // (a record, the matches and the reference each, as the library lays them out).
  long Given() {
    std::sort(hits.begin(), hits.end(),
              [](const FloorHit& a, const FloorHit& b) { return a.order < b.order; });
    std::size_t bytes = sizeof(VxResultHeader);
    long given = 0;
    for (const FloorHit& hit : hits) {
      const std::size_t more = sizeof(VxWordHit) + hit.matches.size() / 2 * sizeof(VxWordMatch) +
                               FullReference(NoteKey(hit.key)).size() + 2 + 8;
      if (bytes + more > kMaxBlockBytes) break;
      bytes += more;
      ++given;
    }
    return given;
  }
  // Begins a read transaction on file f and reads its words stamp: an answer from the index needs
  // to know that the index holds the notes as they are.
  void Begin(std::size_t f) {
    files[f]->Begin();
    if (sqlite3_step(stampOf[f]) != SQLITE_ROW) Fail("the word index has no stamp");
    sqlite3_reset(stampOf[f]);
  }
  std::vector<std::unique_ptr<BareFile>> files;
  std::vector<sqlite3_stmt*> stampOf;
  std::vector<sqlite3_stmt*> keysOf;
  std::vector<sqlite3_stmt*> hitsOf;
  std::vector<sqlite3_stmt*> hitsAmong;
  std::vector<std::uint64_t> keys;
  std::vector<FloorHit> hits;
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
  // LIKE answers every matching note; beside a page, or a whole answer cut where the block is
  // full, it answers another count.
  const bool cut =
      (TakeHeader(VxSearchWords(q.query, nullptr, nullptr, 0, 0, page, nullptr)).flags &
       VX_RESULT_MORE) != 0;
  if (page == 0 && !cut) {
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
// file of the sets, beside the bare transaction of that save (the record replaced, the replaced
// record kept as a history entry, the stamp written, synced as the library syncs) with the word
// index's writes and without them, on a copy of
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
  sqlite3_stmt* keep = bare.Prepare(
      "INSERT INTO note_history(key, time, kind, data, left_fingerprint) VALUES(?1, ?2, 2, ?3, "
      "?4)");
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
    if (sqlite3_step(old) != SQLITE_ROW) Fail("the floor's note is not there");
    // The replaced record as the history keeps it.
    sqlite3_bind_int64(keep, 1, key);
    sqlite3_bind_int64(keep, 2, static_cast<sqlite3_int64>(std::time(nullptr)));
    sqlite3_bind_blob(keep, 3, sqlite3_column_blob(old, 0), sqlite3_column_bytes(old, 0),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(keep, 4, stored);
    sqlite3_reset(old);
    step(keep);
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
