// The lookups and the search through the interface, each beside its floors in the same run:
// - ISTHEREANOTE for the 176 verses of Psalm 119 with 10 open note files of 5,000 notes each
//   (single verses, ranges within and across chapters, whole chapters, whole books), beside bare
//   SQLite point lookups of the same keys in the same order, stopping at the same hits;
// - VxMarksOfChapter of Psalm 119 on the same files, beside the same bare lookups of every verse in
//   one read transaction per file; VxNotesOfPassage of a verse, a chapter and a book on them and on
//   files of twice as many notes, beside the bare statements of the library's query path, beside
//   those statements followed by the plain sort and printing any answer with references needs,
//   and beside the one plain SQL statement (a scan of every key) that answers the same question;
// - FINDTEXT mode 5, then mode 6 until no further note, through 12,500, 25,000 and 50,000 notes of
//   about 500 bytes in 4 files, beside a memory search (memmem) over the same texts already in
//   memory and beside a bare SQLite scan that reads the same rows and searches them alike;
//   VxSearchNotes through the same notes beside the same scan, which folds each row first when
//   the case need not match; VxSearchNotesPage for a page of 50 hits from the start and from the
//   middle of the same notes, beside the rows from its position to its last hit read bare;
//   VxSearchNotes of a verse that 7,744 notes reach past, how soon it first asks Should_I_Quit,
//   beside a step's worth and all of those notes read bare by key.
// The fixture files are written once per process, one transaction per file, with the library's own
// pieces, in a folder removed at exit.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "indexlib/index_file.h"
#include "lookup/note_query.h"
#include "notefile/note_file.h"
#include "notefile/range_table.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "reftext/verse_range.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

constexpr BookNumber kPsalms = 19;
constexpr ChapterNumber kPsalm119 = 119;
constexpr int kPresenceFiles = 10;
constexpr int kNotesPerPresenceFile = 5000;
constexpr int kSearchFiles = 4;
constexpr int kNeedleEvery = 100;  // one note in a hundred holds the search text
constexpr const char* kNeedle = "needle";

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::duration<double, std::nano>;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "lookup bench: %s\n", why.c_str());
  std::abort();
}

// The notes folder of every fixture, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    folder = pattern;
    std::filesystem::create_directory(NotesDir());
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string NotesDir() const { return folder + "/notes"; }
  std::string NotePath(const std::string& name) const { return NotesDir() + "/" + name; }
  std::string ConfigPath() const { return folder + "/host.ini"; }

 private:
  std::string folder;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

BenchHost& Host() {
  static BenchHost host;
  return host;
}

struct Note {
  std::string reference;
  std::string text;
};

// Writes a note file as SAVENOTE would, note by note with the range entries of new notes, but in
// one transaction, with the summary that gives it the code.
void WriteNoteFile(const std::string& path, const std::string& code,
                   const std::vector<Note>& notes) {
  NoteFile file(path, 0);
  file.Register();
  WriteScope scope(file.Index());
  bool isNew = false;
  if (!file.PutNote(Reference(kSummaryReference), "^^~" + code + "~@@<0<>0>", isNew).ok()) {
    Fail(path);
  }
  for (const Note& note : notes) {
    const Reference reference(note.reference);
    if (!file.PutNote(reference, note.text, isNew).ok()) Fail(note.reference);
    if (isNew && reference.NeedsRangeEntries() && !SaveRange(file, reference).ok()) {
      Fail(note.reference);
    }
  }
  if (!scope.Commit().ok()) Fail("commit " + path);
}

// Opens the listed files through the interface, unless they are the ones open now.
void OpenThroughInterface(const std::string& list) {
  static std::string open;
  if (open == list) return;
  std::ofstream(Folder().ConfigPath()) << "[Path]\nNotes=" << Folder().NotesDir()
                                       << "\n[Annotation Files]\nNotesToView=" << list << "\n";
  if (INITDATABASE(Folder().ConfigPath().c_str(), Host().Window()) == 0 ||
      OPENFILES(Host().Window()) != 1) {
    Fail("cannot open " + list);
  }
  open = list;
}

std::string RangeText(VerseIndex first, VerseIndex last) {
  return VerseRange(VerseValue(first), VerseValue(last)).ToText(255).ToString();
}

// A bare connection to a note file, opened as the library opens its own.
class BareFile {
 public:
  explicit BareFile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      Fail(path);
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    begin = Prepare("BEGIN");
    commit = Prepare("COMMIT");
  }
  ~BareFile() {
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  BareFile(const BareFile&) = delete;
  BareFile& operator=(const BareFile&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
      Fail(sqlite3_errmsg(db));
    }
    statements.push_back(statement);
    return statement;
  }
  void Begin() { Run(begin); }
  void Commit() { Run(commit); }

 private:
  static void Run(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) Fail("BEGIN or COMMIT failed");
    sqlite3_reset(statement);
  }

  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
};

// Whether the statement finds a row for the key; resets it.
bool Hit(sqlite3_stmt* statement, std::int64_t key) {
  sqlite3_bind_int64(statement, 1, key);
  const bool hit = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_reset(statement);
  return hit;
}

// ---- ISTHEREANOTE --------------------------------------------------------------------------

// Whether the passage touches Psalm 119, or a chapter that a range through it would cover.
bool TouchesPsalm119(VerseIndex first, VerseIndex last) {
  const Versification& v = TheVersification();
  return first <= v.LastVerseOfChapter(kPsalms, kPsalm119) &&
         last >= v.VerseIndexOf(kPsalms, kPsalm119, 1);
}

// 5,000 notes spread over the canon, per thousand: 800 on one verse, 150 on a few verses of one
// chapter, 20 through two to four chapters, 25 on a whole chapter, 5 on a whole book. With
// avoidPsalm119 no note touches Psalm 119, so every question about it asks every file.
std::vector<Note> PresenceNotes(int fileNumber, bool avoidPsalm119, int count) {
  const Versification& v = TheVersification();
  std::mt19937 generator(1000 + fileNumber);
  std::uniform_int_distribution<int> anyVerse(1, v.LastVerse());
  std::uniform_int_distribution<int> perMille(0, 999);
  std::vector<Note> notes;
  while (notes.size() < static_cast<std::size_t>(count)) {
    const int kind = perMille(generator);
    const auto start = static_cast<VerseIndex>(anyVerse(generator));
    const BookNumber book = v.BookOf(start);
    const ChapterNumber chapter = v.ChapterOf(start, book);
    VerseIndex first = start;
    VerseIndex last = start;
    if (kind >= 800 && kind < 950) {
      last = std::min<VerseIndex>(static_cast<VerseIndex>(start + 1 + generator() % 10),
                                  v.LastVerseOfChapter(book, chapter));
    } else if (kind >= 950 && kind < 970) {
      const auto to = static_cast<ChapterNumber>(
          std::min<unsigned>(chapter + 1 + generator() % 3, v.ChaptersInBook(book)));
      last = v.VerseIndexOf(book, to, static_cast<VerseNumber>(1 + generator() % 5));
      if (last == kNoVerse) last = v.LastVerseOfChapter(book, to);
    } else if (kind >= 970 && kind < 995) {
      first = v.VerseIndexOf(book, chapter, 1);
      last = v.LastVerseOfChapter(book, chapter);
    } else if (kind >= 995) {
      first = v.VerseIndexOf(book, 1, 1);
      last = v.LastVerseOfBook(book);
    }
    if (avoidPsalm119 && TouchesPsalm119(first, last)) continue;
    const std::string reference = RangeText(first, last);
    notes.push_back({reference, "A note on " + reference + ": a thought or two on the passage."});
  }
  return notes;
}

// Ten files, written once, and the floor's connections to them.
class PresenceSet {
 public:
  PresenceSet(bool avoidPsalm119, int notesPerFile) {
    for (int f = 0; f < kPresenceFiles; ++f) {
      const std::string name = std::string(avoidPsalm119 ? "presence_miss" : "presence_mix") +
                               std::to_string(notesPerFile) + "_" + std::to_string(f);
      const std::string path = Folder().NotePath(name);
      WriteNoteFile(path, "P0" + std::to_string(f), PresenceNotes(f, avoidPsalm119, notesPerFile));
      files.push_back(std::make_unique<FloorFile>(path));
      if (!list.empty()) list += ',';
      list += name;
    }
  }

  const std::string& List() const { return list; }

  // The floor of one ISTHEREANOTE verse question: per file in list order, the lookups the library
  // makes (the verse key, RANGE_TABLE, WHOLE_CHAPTER_TABLE, and with the flag the chapter and book
  // keys), stopping at the first hit; each file's lookups in one read transaction of their own
  // (perCall), or in the transaction the caller keeps open on every file.
  bool Ask(const NoteQuery& query, bool flag, bool perCall, long& lookups) {
    for (const auto& file : files) {
      if (perCall) file->bare.Begin();
      const bool hit = file->Asks(query, flag, lookups);
      if (perCall) file->bare.Commit();
      if (hit) return true;
    }
    return false;
  }
  void BeginAll() {
    for (const auto& file : files) file->bare.Begin();
  }
  void CommitAll() {
    for (const auto& file : files) file->bare.Commit();
  }

  // The floors of the notes of first to last, each file in one read transaction: scan, the one
  // statement a plain SQL answer takes (every key of the file tested); indexed, the same lookups
  // the library makes (the key range of the notes ending inside, the entries under last in both
  // tables, the keys of last's chapter and book), bare. Both count the notes found.
  long NotesBetweenByScan(VerseIndex first, VerseIndex last) {
    long found = 0;
    for (const auto& file : files) {
      file->bare.Begin();
      sqlite3_bind_int64(file->overlapping, 1, first);
      sqlite3_bind_int64(file->overlapping, 2, last);
      while (sqlite3_step(file->overlapping) == SQLITE_ROW) ++found;
      sqlite3_reset(file->overlapping);
      file->bare.Commit();
    }
    return found;
  }
  long NotesBetweenIndexed(VerseIndex first, VerseIndex last, NoteKey chapterKey, NoteKey bookKey,
                           VerseIndex chapterStart) {
    long found = 0;
    ReadIndexedKeys(first, last, chapterKey, bookKey, chapterStart,
                    [&](std::uint32_t, std::size_t) { ++found; });
    return found;
  }
  // The answer floor: the indexed floor's statements, then what any answer with references must
  // do with the keys, plainly: sort (first verse, last verse, file) with std::sort and print each
  // reference with the library's formatter into one string. Counts the notes; references holds
  // the texts.
  long NotesAnsweredBare(VerseIndex first, VerseIndex last, NoteKey chapterKey, NoteKey bookKey,
                         VerseIndex chapterStart, std::string& references) {
    std::vector<std::uint64_t> found;
    ReadIndexedKeys(first, last, chapterKey, bookKey, chapterStart,
                    [&](std::uint32_t key, std::size_t file) {
                      found.push_back(std::uint64_t{key & 0xFFFF} << 48 |
                                      std::uint64_t{key >> 16} << 32 | file);
                    });
    std::sort(found.begin(), found.end());
    references.clear();
    for (const std::uint64_t word : found) {
      VerseValue firstVerse;
      VerseValue lastVerse;
      firstVerse.Set(static_cast<std::uint16_t>(word >> 48));
      lastVerse.Set(static_cast<std::uint16_t>(word >> 32));
      references += VerseRange(firstVerse, lastVerse).ToText(255).View();
    }
    return static_cast<long>(found.size());
  }

 private:
  // The lookups the library makes for the notes of first to last, bare, each file in one read
  // transaction: the key range of the notes ending inside, the entries under last in both tables,
  // the keys of last's chapter and book; keep(key, file) for every note found.
  template <typename Keep>
  void ReadIndexedKeys(VerseIndex first, VerseIndex last, NoteKey chapterKey, NoteKey bookKey,
                       VerseIndex chapterStart, Keep keep) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      FloorFile& file = *files[f];
      file.bare.Begin();
      sqlite3_bind_int64(file.endingInside, 1, std::int64_t{first} << 16);
      sqlite3_bind_int64(file.endingInside, 2, std::int64_t{last} << 16 | 0xFFFF);
      while (sqlite3_step(file.endingInside) == SQLITE_ROW) {
        keep(static_cast<std::uint32_t>(sqlite3_column_int64(file.endingInside, 0)), f);
      }
      sqlite3_reset(file.endingInside);
      for (sqlite3_stmt* entries : {file.rangeEntries, file.wholeChapterEntries}) {
        sqlite3_bind_int64(entries, 1, entries == file.rangeEntries ? last : chapterStart);
        while (sqlite3_step(entries) == SQLITE_ROW) {
          const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(entries, 0));
          if (data == nullptr || (data[2] | data[3] << 8) <= last) continue;
          keep(static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24),
               f);
        }
        sqlite3_reset(entries);
      }
      for (const NoteKey key : {chapterKey, bookKey}) {
        if ((key >> 16) > last && Hit(file.note, key)) keep(key, f);
      }
      file.bare.Commit();
    }
  }

  struct FloorFile {
    explicit FloorFile(const std::string& path)
        : bare(path),
          note(bare.Prepare("SELECT 1 FROM note_records WHERE key = ?1")),
          range(bare.Prepare("SELECT data FROM range_table WHERE key = ?1 ORDER BY ref LIMIT 1")),
          wholeChapter(bare.Prepare(
              "SELECT data FROM whole_chapter_table WHERE key = ?1 ORDER BY ref LIMIT 1")),
          overlapping(bare.Prepare("SELECT key FROM note_records WHERE key > 0 AND "
                                   "(key & 65535) <= ?2 AND (key >> 16) >= ?1 ORDER BY key")),
          endingInside(bare.Prepare(
              "SELECT key FROM note_records WHERE key BETWEEN ?1 AND ?2 ORDER BY key")),
          rangeEntries(bare.Prepare("SELECT data FROM range_table WHERE key = ?1 ORDER BY ref")),
          wholeChapterEntries(
              bare.Prepare("SELECT data FROM whole_chapter_table WHERE key = ?1 ORDER BY ref")) {}

    bool Asks(const NoteQuery& query, bool flag, long& lookups) {
      ++lookups;
      if (Hit(note, query.VerseKey())) return true;
      ++lookups;
      if (Hit(range, query.verse)) return true;
      ++lookups;
      if (Hit(wholeChapter, query.chapterStart)) return true;
      if (!flag) return false;
      ++lookups;
      if (Hit(note, query.ChapterKey())) return true;
      ++lookups;
      return Hit(note, query.BookKey());
    }

    BareFile bare;
    sqlite3_stmt* note;
    sqlite3_stmt* range;
    sqlite3_stmt* wholeChapter;
    sqlite3_stmt* overlapping;
    sqlite3_stmt* endingInside;
    sqlite3_stmt* rangeEntries;
    sqlite3_stmt* wholeChapterEntries;
  };

  std::vector<std::unique_ptr<FloorFile>> files;
  std::string list;
};

PresenceSet& Presence(bool avoidPsalm119, int notesPerFile = kNotesPerPresenceFile) {
  static std::map<std::pair<bool, int>, std::unique_ptr<PresenceSet>> sets;
  auto& set = sets[{avoidPsalm119, notesPerFile}];
  if (!set) set = std::make_unique<PresenceSet>(avoidPsalm119, notesPerFile);
  return *set;
}

// Arguments: the flag, and whether the files hold no note on Psalm 119 (every question then asks
// all ten files). One iteration asks about every verse of Psalm 119 three times, timed apart:
// through the interface, through the floor with one read transaction per file and call (as the
// library), and through the floor inside one read transaction per file for the whole chapter.
void BM_IsThereANotePsalm119(benchmark::State& state) {
  const bool flag = state.range(0) != 0;
  PresenceSet& set = Presence(state.range(1) != 0);
  OpenThroughInterface(set.List());
  const VerseNumber verses = TheVersification().VersesInChapter(kPsalms, kPsalm119);
  std::vector<NoteQueryRecord> records;
  std::vector<NoteQuery> queries;
  for (unsigned verse = 1; verse <= verses; ++verse) {
    records.push_back({0, kPsalms, kPsalm119, static_cast<std::uint16_t>(verse)});
    queries.push_back(ReadNoteQuery(&records.back()));
  }
  Nanos library{0}, floorPerCall{0}, floorOneTransaction{0};
  long lookups = 0;
  int hits = 0, floorHits = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    for (const NoteQueryRecord& record : records) hits += ISTHEREANOTE(&record, flag ? 1 : 0);
    const auto libraryEnd = Clock::now();
    for (const NoteQuery& query : queries) floorHits += set.Ask(query, flag, true, lookups);
    const auto perCallEnd = Clock::now();
    set.BeginAll();
    long ignored = 0;
    for (const NoteQuery& query : queries)
      benchmark::DoNotOptimize(set.Ask(query, flag, false, ignored));
    set.CommitAll();
    const auto end = Clock::now();
    library += libraryEnd - begin;
    floorPerCall += perCallEnd - libraryEnd;
    floorOneTransaction += end - perCallEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  if (hits != floorHits) state.SkipWithError("the floor found other notes");
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(verses);
  state.counters["ns_per_call"] = library.count() / calls;
  state.counters["floor_ns_per_call"] = floorPerCall.count() / calls;
  state.counters["x_floor"] = library.count() / floorPerCall.count();
  state.counters["one_txn_floor_ns_per_call"] = floorOneTransaction.count() / calls;
  state.counters["x_one_txn_floor"] = library.count() / floorOneTransaction.count();
  state.counters["lookups_per_call"] = static_cast<double>(lookups) / calls;
  state.counters["verses_with_note"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IsThereANotePsalm119)
    ->ArgNames({"flag", "noNoteOnIt"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- VxMarksOfChapter and VxNotesOfPassage -------------------------------------------------

// How many records a passage call's block holds; frees the block.
std::uint32_t TakeCount(VxHandle block) {
  if (block == 0) Fail("a passage call failed");
  VxResultHeader header{};
  std::memcpy(&header, VxGlobalLock(block), sizeof header);
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  return header.count;
}

// Argument: whether the files hold no note on Psalm 119. One iteration takes the marks of Psalm
// 119 in one call, then asks the floor the 176 verse questions of ISTHEREANOTE with the flag
// (stopping at the first hit, as ISTHEREANOTE) inside one read transaction per file.
void BM_MarksOfPsalm119(benchmark::State& state) {
  PresenceSet& set = Presence(state.range(0) != 0);
  OpenThroughInterface(set.List());
  const VerseNumber verses = TheVersification().VersesInChapter(kPsalms, kPsalm119);
  std::vector<NoteQueryRecord> records;
  std::vector<NoteQuery> queries;
  for (unsigned verse = 1; verse <= verses; ++verse) {
    records.push_back({0, kPsalms, kPsalm119, static_cast<std::uint16_t>(verse)});
    queries.push_back(ReadNoteQuery(&records.back()));
  }
  Nanos library{0}, floor{0};
  for (auto _ : state) {
    const auto begin = Clock::now();
    if (TakeCount(VxMarksOfChapter(kPsalms, kPsalm119, nullptr)) != verses) Fail("marks");
    const auto libraryEnd = Clock::now();
    set.BeginAll();
    long ignored = 0;
    for (const NoteQuery& query : queries)
      benchmark::DoNotOptimize(set.Ask(query, true, false, ignored));
    set.CommitAll();
    const auto end = Clock::now();
    library += libraryEnd - begin;
    floor += end - libraryEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["us_per_chapter"] = library.count() / iterations / 1000;
  state.counters["one_txn_floor_us"] = floor.count() / iterations / 1000;
  state.counters["x_one_txn_floor"] = library.count() / floor.count();
}
BENCHMARK(BM_MarksOfPsalm119)
    ->ArgNames({"noNoteOnIt"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Arguments: the passage (0 Psalm 119:105, 1 Psalm 119, 2 Psalms) and the notes per file (5,000,
// and 10,000 to show how each cost grows as the notes double). One iteration asks the library for
// the passage's notes without texts and the indexed floor; the scan floor runs after the loop.
void BM_NotesOfPassage(benchmark::State& state) {
  static const char* const kPassages[] = {"Ps 119:105", "Ps 119", "Ps"};
  const char* passage = kPassages[state.range(0)];
  PresenceSet& set = Presence(false, static_cast<int>(state.range(1)));
  OpenThroughInterface(set.List());
  const Reference reference(passage);
  const Versification& v = TheVersification();
  const VerseIndex first = reference.Range().start.Value();
  const VerseIndex last = reference.Range().end.Value();
  const BookNumber book = v.BookOf(last);
  const ChapterNumber chapter = v.ChapterOf(last, book);
  const VerseIndex chapterStart = v.VerseIndexOf(book, chapter, 1);
  const NoteKey chapterKey = NoteKeyOf(chapterStart, v.LastVerseOfChapter(book, chapter));
  const NoteKey bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  // The library, the indexed floor and the answer floor read the same pages, so whichever runs
  // right after another finds them warm in the caches: they take turns going first. The scan floor
  // reads every page of every file and would leave the caches cold for whichever followed it, so
  // it runs apart, after them, as many times (at most 200) for its average.
  std::array<Nanos, 4> taken{};  // the library, the indexed floor, the answer floor, the scan
  std::array<long, 4> found{};
  std::string references;
  const auto answer = [&](std::size_t which) {
    if (which == 0) return static_cast<long>(TakeCount(VxNotesOfPassage(passage, nullptr, 0)));
    if (which == 1) return set.NotesBetweenIndexed(first, last, chapterKey, bookKey, chapterStart);
    if (which == 2) {
      return set.NotesAnsweredBare(first, last, chapterKey, bookKey, chapterStart, references);
    }
    return set.NotesBetweenByScan(first, last);
  };
  const auto timed = [&](std::size_t which) {
    const auto begin = Clock::now();
    found[which] += answer(which);
    const Nanos spent = Clock::now() - begin;
    taken[which] += spent;
    return spent;
  };
  std::size_t round = 0;
  for (auto _ : state) {
    Nanos libraryTime{0};
    for (std::size_t step = 0; step < 3; ++step) {
      const std::size_t which = (round + step) % 3;
      const Nanos spent = timed(which);
      if (which == 0) libraryTime = spent;
    }
    ++round;
    state.SetIterationTime(std::chrono::duration<double>(libraryTime).count());
  }
  const std::size_t scans = std::min<std::size_t>(round, 200);
  for (std::size_t i = 0; i < scans; ++i) timed(3);
  const auto& [library, indexed, answered, scanned] = taken;
  const auto& [notes, indexedNotes, answeredNotes, scanNotes] = found;
  const double iterations = static_cast<double>(state.iterations());
  const Nanos scan = scanned * (iterations / static_cast<double>(std::max<std::size_t>(scans, 1)));
  if (notes != indexedNotes ||
      (scans != 0 && notes / static_cast<long>(round) != scanNotes / static_cast<long>(scans))) {
    state.SkipWithError("the floors found others");
  }
  state.counters["us_per_call"] = library.count() / iterations / 1000;
  state.counters["indexed_floor_us"] = indexed.count() / iterations / 1000;
  state.counters["scan_floor_us"] = scan.count() / iterations / 1000;
  state.counters["answer_floor_us"] = answered.count() / iterations / 1000;
  state.counters["x_indexed_floor"] = library.count() / indexed.count();
  state.counters["x_answer_floor"] = library.count() / answered.count();
  state.counters["x_scan_floor"] = library.count() / scan.count();
  state.counters["notes"] = static_cast<double>(notes) / iterations;
}
BENCHMARK(BM_NotesOfPassage)
    ->ArgNames({"passage", "notesPerFile"})
    ->ArgsProduct({{0, 1, 2}, {kNotesPerPresenceFile, 2 * kNotesPerPresenceFile}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- FINDTEXT ------------------------------------------------------------------------------

// About 500 bytes of words; one note in kNeedleEvery holds the search text somewhere inside.
std::string SearchText(std::mt19937& generator, bool withNeedle) {
  static const char* const kWords[] = {"grace",  "light",    "covenant", "shepherd", "water",
                                       "mercy",  "promise",  "kingdom",  "bread",    "vine",
                                       "spirit", "wisdom",   "faith",    "temple",   "river",
                                       "lamb",   "mountain", "word",     "peace",    "harvest"};
  std::string text;
  const std::size_t needleAt = withNeedle ? generator() % 480 : std::string::npos;
  while (text.size() < 500) {
    if (text.size() >= needleAt && text.find(kNeedle) == std::string::npos) text += kNeedle;
    text += kWords[generator() % std::size(kWords)];
    text += ' ';
  }
  return text;
}

// notes notes in kSearchFiles files, each note on one verse, and the same texts in memory in the
// order the search visits them (file by file, each summary first, then by key).
class SearchSet {
 public:
  explicit SearchSet(int notes) {
    std::mt19937 generator(static_cast<unsigned>(notes));
    const int perFile = notes / kSearchFiles;
    int written = 0;
    for (int f = 0; f < kSearchFiles; ++f) {
      const std::string name = "search" + std::to_string(notes) + "_" + std::to_string(f);
      const std::string code = "S0" + std::to_string(f);
      std::vector<Note> fileNotes;
      texts.push_back("^^~" + code + "~@@<0<>0>");
      for (int i = 0; i < perFile; ++i, ++written) {
        const auto verse = static_cast<VerseIndex>(1 + i);
        fileNotes.push_back(
            {RangeText(verse, verse), SearchText(generator, written % kNeedleEvery == 0)});
        texts.push_back(fileNotes.back().text);
      }
      const std::string path = Folder().NotePath(name);
      WriteNoteFile(path, code, fileNotes);
      files.push_back(std::make_unique<ScanFile>(path));
      if (!list.empty()) list += ',';
      list += name;
    }
  }

  const std::string& List() const { return list; }
  std::size_t Records() const { return texts.size(); }

  // The memory floor: the texts searched where they lie.
  int SearchMemory() const {
    int hits = 0;
    for (const std::string& text : texts) {
      hits += ::memmem(text.data(), text.size(), kNeedle, std::strlen(kNeedle)) != nullptr;
    }
    return hits;
  }
  // The page floor: in every file, the rows whose keys lie in [from, to], read with one bare
  // statement in one read transaction and searched alike: the notes a page from a position to its
  // last hit cannot do without reading.
  int SearchBetween(std::uint32_t from, std::uint32_t to) {
    int hits = 0;
    for (const auto& file : files) {
      file->bare.Begin();
      sqlite3_bind_int64(file->between, 1, from);
      sqlite3_bind_int64(file->between, 2, to);
      while (sqlite3_step(file->between) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(file->between, 0));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(file->between, 0));
        if (data != nullptr) {
          hits += ::memmem(data, length, kNeedle, std::strlen(kNeedle)) != nullptr;
        }
      }
      sqlite3_reset(file->between);
      file->bare.Commit();
    }
    return hits;
  }
  // The scan floor: every row of every file read in key order in one read transaction per file,
  // and searched alike; with fold each row is first copied with A-Z as a-z, byte by byte, as a
  // plain search without case would.
  int SearchScan(bool fold = false) {
    int hits = 0;
    for (const auto& file : files) {
      file->bare.Begin();
      while (sqlite3_step(file->scan) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(file->scan, 0));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(file->scan, 0));
        if (data == nullptr) continue;
        if (fold) {
          folded.resize(length);
          for (std::size_t i = 0; i < length; ++i) {
            const char c = data[i];
            folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
          }
          data = folded.data();
        }
        hits += ::memmem(data, length, kNeedle, std::strlen(kNeedle)) != nullptr;
      }
      sqlite3_reset(file->scan);
      file->bare.Commit();
    }
    return hits;
  }

 private:
  struct ScanFile {
    explicit ScanFile(const std::string& path)
        : bare(path),
          scan(bare.Prepare("SELECT data FROM note_records ORDER BY key")),
          between(bare.Prepare(
              "SELECT data FROM note_records WHERE key BETWEEN ?1 AND ?2 ORDER BY key")) {}
    BareFile bare;
    sqlite3_stmt* scan;
    sqlite3_stmt* between;
  };

  std::vector<std::string> texts;
  std::vector<std::unique_ptr<ScanFile>> files;
  std::string list;
  std::string folded;  // the scan floor's folded copy of the row it searches
};

SearchSet& Search(int notes) {
  static std::map<int, std::unique_ptr<SearchSet>> sets;
  auto& set = sets[notes];
  if (!set) set = std::make_unique<SearchSet>(notes);
  return *set;
}

// One iteration runs the whole search through the interface (mode 5, then mode 6 until no
// further note), then the memory floor, then the scan floor, timed apart.
void BM_FindTextThroughAllNotes(benchmark::State& state) {
  const auto notes = static_cast<int>(state.range(0));
  const auto matchCase = static_cast<std::uint16_t>(state.range(1));
  SearchSet& set = Search(notes);
  OpenThroughInterface(set.List());
  Nanos library{0}, memory{0}, scan{0};
  int hits = 0, memoryHits = 0, scanHits = 0;
  for (auto _ : state) {
    char noteRef[64] = {};
    const auto begin = Clock::now();
    for (int16_t found = FINDTEXT(kNeedle, noteRef, 5, matchCase); found >= 0;
         found = FINDTEXT(kNeedle, noteRef, 6, matchCase)) {
      ++hits;
    }
    const auto libraryEnd = Clock::now();
    memoryHits += set.SearchMemory();
    const auto memoryEnd = Clock::now();
    scanHits += set.SearchScan();
    const auto end = Clock::now();
    library += libraryEnd - begin;
    memory += memoryEnd - libraryEnd;
    scan += end - memoryEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  if (hits != memoryHits || hits != scanHits) state.SkipWithError("the floors found other notes");
  const double records =
      static_cast<double>(state.iterations()) * static_cast<double>(set.Records());
  state.counters["ns_per_note"] = library.count() / records;
  state.counters["memory_ns_per_note"] = memory.count() / records;
  state.counters["scan_ns_per_note"] = scan.count() / records;
  state.counters["x_memory"] = library.count() / memory.count();
  state.counters["x_scan"] = library.count() / scan.count();
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindTextThroughAllNotes)
    ->ArgNames({"notes", "matchCase"})
    ->ArgsProduct({{12500, 25000, 50000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One iteration runs VxSearchNotes through every open note (case folded or exact), then the scan
// floor, which reads the same rows in one read transaction per file and searches them alike,
// folding each first when the case need not match.
void BM_SearchNotesThroughAllNotes(benchmark::State& state) {
  const auto notes = static_cast<int>(state.range(0));
  const bool matchCase = state.range(1) != 0;
  SearchSet& set = Search(notes);
  OpenThroughInterface(set.List());
  Nanos library{0}, scan{0};
  long hits = 0, scanHits = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    hits += TakeCount(
        VxSearchNotes(kNeedle, nullptr, nullptr, matchCase ? VX_SEARCH_MATCH_CASE : 0, 0));
    const auto libraryEnd = Clock::now();
    scanHits += set.SearchScan(!matchCase);
    const auto end = Clock::now();
    library += libraryEnd - begin;
    scan += end - libraryEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  if (hits != scanHits) state.SkipWithError("the floor found other notes");
  const double records =
      static_cast<double>(state.iterations()) * static_cast<double>(set.Records());
  state.counters["ns_per_note"] = library.count() / records;
  state.counters["scan_ns_per_note"] = scan.count() / records;
  state.counters["x_scan"] = library.count() / scan.count();
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchNotesThroughAllNotes)
    ->ArgNames({"notes", "matchCase"})
    ->ArgsProduct({{12500, 25000, 50000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One iteration asks VxSearchNotesPage for a page of 50 hits (case exact) from a position, the
// first page or one from the middle of the notes, then runs the page floor: in every file the rows
// from the position's key to the key of the page's last hit, read by one bare statement and
// searched alike. A page needs every one of those rows; the library reads a little more, to find
// the hit after the page and a step's worth of notes past it in each file.
void BM_SearchNotesPage(benchmark::State& state) {
  const auto notes = static_cast<int>(state.range(0));
  const bool fromTheMiddle = state.range(1) != 0;
  SearchSet& set = Search(notes);
  OpenThroughInterface(set.List());
  constexpr std::uint32_t kPageHits = 50;
  // The files hold verses 1 on; the middle is half of one file's notes on.
  const auto middle = static_cast<std::uint16_t>(notes / kSearchFiles / 2);
  const VxSearchPosition from{sizeof(VxSearchPosition), fromTheMiddle ? middle : std::uint16_t{0},
                              fromTheMiddle ? middle : std::uint16_t{0}, 0};
  Nanos library{0}, floor{0};
  long hits = 0, floorHits = 0;
  for (auto _ : state) {
    VxSearchPosition position = from;
    const auto begin = Clock::now();
    const std::uint32_t count = TakeCount(VxSearchNotesPage(
        kNeedle, nullptr, nullptr, VX_SEARCH_MATCH_CASE, 0, kPageHits, &position));
    const auto libraryEnd = Clock::now();
    if (count != kPageHits) Fail("a page of the search is not full");
    hits += count;
    // The floor reads from the position's first verse: its notes after the position's own file
    // are in the page's order too.
    floorHits += set.SearchBetween(NoteKeyOf(from.firstVerse, from.firstVerse),
                                   NoteKeyOf(position.firstVerse, position.lastVerse));
    const auto end = Clock::now();
    library += libraryEnd - begin;
    floor += end - libraryEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  // The floor's rows from the position's verse and up to the last hit's key take in the notes on
  // those two passages in every file, of which the page holds only those after the position and
  // up to its last hit's file: at most one note more a file.
  if (floorHits < hits || floorHits > hits + static_cast<long>(state.iterations()) * kSearchFiles) {
    state.SkipWithError("the floor found other notes");
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["us_per_page"] = library.count() / iterations / 1000;
  state.counters["floor_us_per_page"] = floor.count() / iterations / 1000;
  state.counters["x_floor"] = library.count() / floor.count();
}
BENCHMARK(BM_SearchNotesPage)
    ->ArgNames({"notes", "fromTheMiddle"})
    ->ArgsProduct({{12500, 50000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One file of the 7,744 notes of Psalm 119 that begin in verses 1-88 and end in 89-176 (about 500
// bytes each; one in a hundred holds the needle): every one covers verse 88 and reaches past it,
// so a search of Psalm 119:88 reads them all from the range tables. Beside them, the same notes
// read bare by their keys: a step's worth (kStepNotes of them), the least a search reads before it
// can ask its first question, and all of them.
class ReachingSet {
 public:
  static constexpr std::size_t kStepNotes = 200;

  ReachingSet() {
    std::mt19937 generator(88);
    const Versification& v = TheVersification();
    const VerseIndex verse1 = v.VerseIndexOf(kPsalms, kPsalm119, 1);
    std::vector<Note> notes;
    for (VerseIndex first = verse1; first < verse1 + 88; ++first) {
      for (VerseIndex last = verse1 + 88; last < verse1 + 176; ++last) {
        keys.push_back(NoteKeyOf(first, last));
        notes.push_back({RangeText(first, last), SearchText(generator, keys.size() % 100 == 0)});
      }
    }
    const std::string path = Folder().NotePath("reaching");
    WriteNoteFile(path, "RCH", notes);
    bare = std::make_unique<BareFile>(path);
    find = bare->Prepare("SELECT data FROM note_records WHERE key = ?1");
  }

  std::size_t Notes() const { return keys.size(); }
  // The floor: count of the notes, read by key in one read transaction, searched with memmem.
  int ReadBare(std::size_t count) {
    int hits = 0;
    bare->Begin();
    for (std::size_t i = 0; i < count; ++i) {
      sqlite3_bind_int64(find, 1, keys[i]);
      if (sqlite3_step(find) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(find, 0));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(find, 0));
        hits += data != nullptr && ::memmem(data, length, kNeedle, std::strlen(kNeedle)) != nullptr;
      }
      sqlite3_reset(find);
    }
    bare->Commit();
    return hits;
  }

 private:
  std::vector<NoteKey> keys;
  std::unique_ptr<BareFile> bare;
  sqlite3_stmt* find = nullptr;
};

// When the quit handler is first asked, from the start of the call.
struct FirstQuestion {
  Clock::time_point at{};
  static std::uint16_t Mark(void* user, const char*) {
    auto& self = *static_cast<FirstQuestion*>(user);
    if (self.at == Clock::time_point{}) self.at = Clock::now();
    return 0;
  }
};

// One iteration searches Psalm 119:88 with VxSearchNotes, the quit handler marking when it is
// first asked, then runs the floor of a step and the floor of all the notes. The time is the
// whole call's; the counters say how soon the first question came.
void BM_SearchNotesReachingPastThePassage(benchmark::State& state) {
  static ReachingSet set;
  OpenThroughInterface("reaching");
  Nanos whole{0}, firstQuestion{0}, stepFloor{0}, wholeFloor{0};
  long hits = 0, floorHits = 0;
  for (auto _ : state) {
    FirstQuestion question;
    VxSetQuitHandler(&FirstQuestion::Mark, &question);
    const auto begin = Clock::now();
    hits += TakeCount(VxSearchNotes(kNeedle, "Ps 119:88", nullptr, VX_SEARCH_MATCH_CASE, 0));
    const auto libraryEnd = Clock::now();
    VxSetQuitHandler(nullptr, nullptr);
    set.ReadBare(ReachingSet::kStepNotes);
    const auto stepEnd = Clock::now();
    floorHits += set.ReadBare(set.Notes());
    const auto end = Clock::now();
    whole += libraryEnd - begin;
    firstQuestion += (question.at == Clock::time_point{} ? libraryEnd : question.at) - begin;
    stepFloor += stepEnd - libraryEnd;
    wholeFloor += end - stepEnd;
    state.SetIterationTime(std::chrono::duration<double>(libraryEnd - begin).count());
  }
  if (hits != floorHits) state.SkipWithError("the floor found other notes");
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["us_to_first_question"] = firstQuestion.count() / iterations / 1000;
  state.counters["step_floor_us"] = stepFloor.count() / iterations / 1000;
  state.counters["whole_floor_us"] = wholeFloor.count() / iterations / 1000;
  state.counters["hits"] = static_cast<double>(hits) / iterations;
}
BENCHMARK(BM_SearchNotesReachingPastThePassage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellix::bench
