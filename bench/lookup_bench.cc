// The note calls that read one note, one verse or the notes one by one, and the registration of
// the files, on the ten note sets of 5,000 and of 50,000 notes a file (note_sets.h), each beside
// its floors in the same run (RunInTurns: one iteration runs each once, the order turning):
// - OPENFILES after INITDATABASE (the registration of the ten files, the ones open before closed
//   first), beside bare connections closed and opened anew that check the file and read its
//   summary and every note key in one read transaction, as the registration reads them (and
//   beside the same without the keys);
// - ISTHEREANOTE for every verse of Psalm 119 (every verse carries notes) and of Numbers 7 (no
//   note: every question asks all ten files), without and with the flag, beside the same bare
//   point lookups in the same order, stopping at the same hits, each file's lookups in one read
//   transaction per call as the library's (and in one read transaction per file for the whole
//   chapter);
// - GETNOTE of 100 notes spread over the files, beside the reference parsed, the note read by
//   key in one read transaction and copied into a zeroed block of the same size;
// - GETNOTELIST of Genesis 1:1, Psalm 119:105 and Revelation 22:21, the last verse of the key
//   space, beside the bare lookups of the same keys and range entries through the tables'
//   indexes and the same list text;
// - FINDTEXT through all files: the first notes the search passes (VELLIX_BENCH_FIND_NOTES,
//   10,000 by default; 0 for the whole search), with a common word (mode 5, then mode 6 for
//   every hit) and an absent one (one call of mode 5, stopped through Should_I_Quit after those
//   notes), with and without case; beside one statement stepping through the same records in key
//   order and the same search (folded eight bytes at a time without case), in the same read
//   transactions, with Should_I_Quit asked as often.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/low_byte.h"
#include "note_sets.h"
#include "notefile/range_entry_mend.h"
#include "reftext/reference.h"
#include "reftext/reference_width.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

constexpr BookNumber kPsalms = 19;
constexpr ChapterNumber kPsalm119 = 119;

// ---- OPENFILES -----------------------------------------------------------------------------

// The registration's reads, bare, on new connections to the ten files; the connections of the
// run before are closed first, as OPENFILES closes the files open before.
class RegistrationFloor {
 public:
  RegistrationFloor(const NoteSets& sets, bool readKeys) : sets(sets), readKeys(readKeys) {}
  ~RegistrationFloor() { CloseAll(); }
  RegistrationFloor(const RegistrationFloor&) = delete;
  RegistrationFloor& operator=(const RegistrationFloor&) = delete;

  long Run() {
    CloseAll();
    for (int f = 0; f < kSetFiles; ++f) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(sets.PathOf(f).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK) {
        Fail(sets.PathOf(f));
      }
      open.push_back(db);
      long rows = 0;
      for (const char* sql :
           {"PRAGMA application_id", "PRAGMA user_version", "PRAGMA journal_mode=DELETE",
            "PRAGMA synchronous=FULL", "BEGIN", "SELECT data FROM note_records WHERE key = 0"}) {
        rows += Step(db, sql, false);
      }
      if (readKeys) rows += Step(db, "SELECT key FROM note_records WHERE key > 0", true);
      Step(db, "COMMIT", false);
      if (rows < 3) Fail("the registration floor read no summary");
    }
    return kSetFiles;
  }

 private:
  // Runs sql through all its rows; with keys each row's key is tested as the registration tests
  // it. The rows it gave.
  static long Step(sqlite3* db, const char* sql, bool keys) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
    long rows = 0;
    long lacking = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      if (keys)
        lacking += IsCrossBookWholeKey(static_cast<NoteKey>(sqlite3_column_int64(statement, 0)));
    }
    benchmark::DoNotOptimize(lacking);
    sqlite3_finalize(statement);
    return rows;
  }
  void CloseAll() {
    for (sqlite3* db : open) sqlite3_close(db);
    open.clear();
  }

  const NoteSets& sets;
  bool readKeys;
  std::vector<sqlite3*> open;
};

void BM_OpenFiles(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  RegistrationFloor floor(sets, true);
  RegistrationFloor withoutKeys(sets, false);
  RunInTurns(state,
             {{"library",
               [&] {
                 if (INITDATABASE(HostConfiguration().c_str(), Host().Window()) != kSetFiles ||
                     OPENFILES(Host().Window()) != 1) {
                   Fail("the registration failed");
                 }
                 return long{kSetFiles};
               }},
              {"floor", [&] { return floor.Run(); }},
              {"open_floor", [&] { return withoutKeys.Run(); }}});
}
BENCHMARK(BM_OpenFiles)->Apply([](Registration* b) { OnSets(b); })->Unit(benchmark::kMillisecond);

// ---- ISTHEREANOTE --------------------------------------------------------------------------

// Arguments: the size, the chapter (0 Psalm 119, 1 Numbers 7, which no note touches) and the
// flag. Times per call.
void BM_IsThereANote(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  const BookNumber book = state.range(1) == 0 ? kPsalms : kNumbers;
  const ChapterNumber chapter = state.range(1) == 0 ? kPsalm119 : kNumbers7;
  const bool flag = state.range(2) != 0;
  const VerseNumber verses = TheVersification().VersesInChapter(book, chapter);
  std::vector<NoteQueryRecord> records;
  std::vector<NoteQuery> queries;
  for (unsigned verse = 1; verse <= verses; ++verse) {
    records.push_back({0, book, chapter, static_cast<std::uint16_t>(verse)});
  }
  for (const NoteQueryRecord& record : records) queries.push_back(ReadNoteQuery(&record));
  long lookups = 0;  // of the floor with a transaction per call
  long ignored = 0;
  const auto floorOf = [&](bool perCall) {
    return [&, perCall] {
      if (!perCall) sets.BeginAll();
      long hits = 0;
      for (const NoteQuery& query : queries) {
        hits += sets.Ask(query, flag, perCall, perCall ? lookups : ignored);
      }
      if (!perCall) sets.CommitAll();
      return hits;
    };
  };
  RunInTurns(state,
             {{"library",
               [&] {
                 long hits = 0;
                 for (const NoteQueryRecord& record : records) {
                   hits += ISTHEREANOTE(&record, flag ? 1 : 0);
                 }
                 return hits;
               }},
              {"floor", floorOf(true)},
              {"one_txn_floor", floorOf(false)}},
             verses);
  state.counters["lookups_per_call"] =
      static_cast<double>(lookups) / static_cast<double>(state.iterations() * verses);
}
BENCHMARK(BM_IsThereANote)
    ->Apply([](Registration* b) {
      OnSets(b, {"noNote", "flag"}, {{0, 1}, {0, 1}});
    })
    ->Unit(benchmark::kMicrosecond);

// ---- GETNOTE -------------------------------------------------------------------------------

struct NoteRequest {
  std::string request;
  int file;
  std::string text;
};

// Ten notes of each file, spread over its notes in the order they were drawn.
std::vector<NoteRequest> SpreadRequests(const NoteSets& sets) {
  std::vector<NoteRequest> requests;
  for (int f = 0; f < kSetFiles; ++f) {
    const std::vector<SetNote> notes = SetNotesOf(f, sets.NotesPerFile());
    for (std::size_t i = 0; i < notes.size(); i += notes.size() / 10) {
      requests.push_back({sets.Codes()[f] + " " + notes[i].reference, f, notes[i].text});
    }
  }
  return requests;
}

std::string TakeText(VxHandle block) {
  if (block == 0) return {};
  const auto* data = static_cast<const char*>(VxGlobalLock(block));
  std::string text(data, ::strnlen(data, VxGlobalSize(block)));
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  return text;
}

void BM_GetNote(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  const std::vector<NoteRequest> requests = SpreadRequests(sets);
  for (const NoteRequest& request : requests) {
    if (TakeText(GETNOTE(request.request.c_str(), nullptr, nullptr)) != request.text) {
      Fail("GETNOTE read another text for " + request.request);
    }
  }
  RunInTurns(state,
             {{"library",
               [&] {
                 long found = 0;
                 std::uint16_t zero = 0;
                 std::uint16_t flag = 0;
                 for (const NoteRequest& request : requests) {
                   const VxHandle block = GETNOTE(request.request.c_str(), &zero, &flag);
                   found += block != 0;
                   VxGlobalFree(block);
                 }
                 return found;
               }},
              {"floor",
               [&] {
                 long found = 0;
                 for (const NoteRequest& request : requests) {
                   FloorFile& file = sets.Floor(request.file);
                   file.bare.Begin();
                   const Reference reference(std::string_view(request.request).substr(4));
                   sqlite3_bind_int64(file.noteText, 1, reference.Key());
                   if (sqlite3_step(file.noteText) == SQLITE_ROW) {
                     auto* block = static_cast<char*>(std::calloc(1, VX_NOTE_BLOCK_SIZE));
                     std::memcpy(
                         block, sqlite3_column_blob(file.noteText, 0),
                         std::min<std::size_t>(
                             VX_NOTE_BLOCK_SIZE - 1,
                             static_cast<std::size_t>(sqlite3_column_bytes(file.noteText, 0))));
                     benchmark::DoNotOptimize(block);
                     std::free(block);
                     ++found;
                   }
                   sqlite3_reset(file.noteText);
                   file.bare.Commit();
                 }
                 return found;
               }}},
             static_cast<double>(requests.size()));
}
BENCHMARK(BM_GetNote)->Apply([](Registration* b) { OnSets(b); })->Unit(benchmark::kMicrosecond);

// ---- GETNOTELIST ---------------------------------------------------------------------------

void AppendEntry(std::string& list, std::string_view code, std::string_view text) {
  list.append(code);
  list += ':';
  list.append(text.substr(0, kReferenceTextWidth));
  list += '*';
}

// The floor's list of the notes that apply to the record's verse: per file, in one read
// transaction, the verse's key, the range entries under the verse and under verse 1 of its
// chapter (through the tables' primary keys), the chapter's and the book's keys; each entry's text
// as the library writes it; then the list copied into a zeroed block of the size the library's has.
std::string NoteListFloor(NoteSets& sets, const NoteQueryRecord& record) {
  const NoteQuery query = ReadNoteQuery(&record);
  const Versification& v = TheVersification();
  const InlineString verseText = v.ReferenceTextForWidth(query.verse, kReferenceTextWidth);
  const InlineString chapterReference =
      v.ReferenceTextForWidth(query.chapterStart, kReferenceTextWidth);
  const std::string_view chapterText =
      chapterReference.View().substr(0, chapterReference.View().find(':'));
  const std::string_view bookText =
      TheBookTable().BookNameForWidth(query.book, kReferenceTextWidth);
  const bool listsChapterNotes =
      !(query.bookField == LowByte(query.bookField) && v.ChaptersInBook(query.book) == 1);
  std::string list;
  for (int f = 0; f < kSetFiles; ++f) {
    FloorFile& file = sets.Floor(f);
    const std::string& code = sets.Codes()[f];
    file.bare.Begin();
    if (Hit(file.note, query.VerseKey())) AppendEntry(list, code, verseText);
    for (sqlite3_stmt* entries : {file.rangeEntries, file.wholeChapterEntries}) {
      sqlite3_bind_int64(entries, 1,
                         entries == file.rangeEntries ? query.verse : query.chapterStart);
      while (sqlite3_step(entries) == SQLITE_ROW) {
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(entries, 0));
        const auto key = static_cast<NoteKey>(data[0] | data[1] << 8 | data[2] << 16 |
                                              static_cast<NoteKey>(data[3]) << 24);
        AppendEntry(list, code, NoteKeyToText(key));
      }
      sqlite3_reset(entries);
    }
    if (listsChapterNotes && Hit(file.note, query.ChapterKey())) {
      AppendEntry(list, code, chapterText);
    }
    if (Hit(file.note, query.BookKey())) AppendEntry(list, code, bookText);
    file.bare.Commit();
  }
  auto* block = static_cast<char*>(std::calloc(1, std::max<std::size_t>(2000, list.size() + 1)));
  std::memcpy(block, list.data(), list.size());
  benchmark::DoNotOptimize(block);
  std::free(block);
  return list;
}

// Arguments: the size and the verse (0 Genesis 1:1, 1 Psalm 119:105, 2 Revelation 22:21).
void BM_GetNoteList(benchmark::State& state) {
  static const NoteQueryRecord kVerses[] = {{0, 1, 1, 1}, {0, 19, 119, 105}, {0, 66, 22, 21}};
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  const NoteQueryRecord& record = kVerses[state.range(1)];
  const std::string list = TakeText(GETNOTELIST(&record));
  if (list != NoteListFloor(sets, record)) Fail("the note list floor wrote another list");
  RunInTurns(state,
             {{"library", [&] { return static_cast<long>(TakeText(GETNOTELIST(&record)).size()); }},
              {"floor", [&] { return static_cast<long>(NoteListFloor(sets, record).size()); }}});
  state.counters["entries"] = static_cast<double>(std::count(list.begin(), list.end(), '*'));
}
BENCHMARK(BM_GetNoteList)
    ->Apply([](Registration* b) {
      OnSets(b, {"verse"}, {{0, 1, 2}});
    })
    ->Unit(benchmark::kMicrosecond);

// ---- FINDTEXT ------------------------------------------------------------------------------

// FINDTEXT asks Should_I_Quit every this many notes without a match, searching all files.
constexpr long kPollEvery = 10;

// The quit handler of the search: counts the questions and says stop at the stopAt-th (never
// when 0).
struct QuitCount {
  long questions = 0;
  long stopAt = 0;
};
QuitCount quitCount;

std::uint16_t CountQuestion(void*, const char*) {
  return ++quitCount.questions == quitCount.stopAt ? 1 : 0;
}

// The notes the benchmark's search passes: VELLIX_BENCH_FIND_NOTES, a multiple of kPollEvery;
// 0 (or more than there are) for every note of the files, summaries included.
long FindWindow(const NoteSets& sets) {
  const long all = kSetFiles * (sets.NotesPerFile() + 1L);
  const char* value = std::getenv("VELLIX_BENCH_FIND_NOTES");
  const long asked = value == nullptr ? 10000 : std::atol(value) / kPollEvery * kPollEvery;
  return asked <= 0 || asked >= all ? all : asked;
}

// The floor of a search through all files: one statement steps through each file's records after
// a key in key order; every record is searched alike; after every kPollEvery records without a
// match Should_I_Quit is asked with the same progress text. Each call reads in one read
// transaction per file, ended before each question and begun again after it, as the library's.
class SearchFloor {
 public:
  SearchFloor(NoteSets& sets, std::string_view word, bool matchCase)
      : sets(sets), matcher(word, matchCase) {}

  // Starts the search at the first file's summary; it passes at most limit records.
  void Start(long limit = std::numeric_limits<long>::max()) {
    file = 0;
    key = -1;
    passed = 0;
    this->limit = limit;
  }
  // Steps on to the next hit (and returns true, noteRef holding its result text), to the end of
  // the files or of the records it may pass, or until Should_I_Quit says stop.
  bool Next(char* noteRef) {
    long misses = 0;
    while (file < kSetFiles && passed < limit) {
      FloorFile& floor = sets.Floor(file);
      floor.bare.Begin();
      sqlite3_bind_int64(floor.recordsAfter, 1, key);
      bool asked = false;
      while (passed < limit && sqlite3_step(floor.recordsAfter) == SQLITE_ROW) {
        ++passed;
        key = sqlite3_column_int64(floor.recordsAfter, 0);
        const auto* data = static_cast<const char*>(sqlite3_column_blob(floor.recordsAfter, 1));
        const std::string_view text(
            data,
            ::strnlen(data, static_cast<std::size_t>(sqlite3_column_bytes(floor.recordsAfter, 1))));
        if (key != 0 && matcher.Find(text) >= 0) {
          const std::string result = ResultText();
          const std::size_t count = std::min<std::size_t>(result.size(), VX_FIND_RESULT_SIZE - 1);
          std::memcpy(noteRef, result.data(), count);
          noteRef[count] = '\0';
          End(floor);
          return true;
        }
        if (++misses % kPollEvery == 0) {
          // As the library: no transaction is open while the host answers; the next one goes on
          // after the record read last.
          End(floor);
          if (Should_I_Quit(ResultText().c_str()) != 0) return false;
          asked = true;
          break;
        }
      }
      if (asked) continue;
      End(floor);
      if (passed >= limit) break;
      ++file;
      key = -1;
    }
    return false;
  }
  long Passed() const { return passed; }

 private:
  static void End(FloorFile& floor) {
    sqlite3_reset(floor.recordsAfter);
    floor.bare.Commit();
  }

  // code ":" the reference of the record read last, as FINDTEXT writes a hit and its progress.
  std::string ResultText() const {
    return sets.Codes()[file] + ":" + NoteKeyToText(static_cast<NoteKey>(key));
  }

  NoteSets& sets;
  TextMatcher matcher;
  int file = 0;
  std::int64_t key = -1;
  long passed = 0;
  long limit = 0;
};

// Arguments: the size, the word (0 common, 1 absent) and matchCase. Without case the word is
// asked for capitalised, so both it and the notes are folded.
void BM_FindText(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  const bool absent = state.range(1) != 0;
  const auto matchCase = static_cast<std::uint16_t>(state.range(2));
  std::string word = absent ? kAbsentWord : kCommonWord;
  if (matchCase == 0) word[0] = static_cast<char>(word[0] - ('a' - 'A'));
  const long window = FindWindow(sets);
  const bool whole = window == kSetFiles * (sets.NotesPerFile() + 1L);
  SearchFloor floor(sets, word, matchCase != 0);
  VxSetQuitHandler(&CountQuestion, nullptr);
  // The hits among the notes of the window, counted by the floor with the absent word's stop.
  long hits = 0;
  if (!absent) {
    SearchFloor counting(sets, word, matchCase != 0);
    quitCount = {};
    char noteRef[VX_FIND_RESULT_SIZE] = {};
    counting.Start(window);
    while (counting.Next(noteRef)) ++hits;
  }
  // Either search answers the result text of its last hit, or the questions asked.
  char libraryRef[VX_FIND_RESULT_SIZE] = {};
  char floorRef[VX_FIND_RESULT_SIZE] = {};
  const auto library = [&]() -> long {
    quitCount = {0, absent && !whole ? window / kPollEvery : 0};
    if (absent) {
      const int16_t result = FINDTEXT(word.c_str(), libraryRef, 5, matchCase);
      if (result != (whole ? VX_FIND_NONE : VX_FIND_STOPPED)) Fail("FINDTEXT found the word");
      return quitCount.questions;
    }
    for (long hit = 0; hit < hits; ++hit) {
      if (FINDTEXT(word.c_str(), libraryRef, hit == 0 ? 5 : 6, matchCase) < 0) {
        Fail("FINDTEXT missed a hit");
      }
    }
    return hits;
  };
  const auto bare = [&]() -> long {
    quitCount = {0, absent && !whole ? window / kPollEvery : 0};
    floor.Start();
    if (absent) {
      if (floor.Next(floorRef)) Fail("the floor found the word");
      if (floor.Passed() != window) Fail("the floor passed other notes");
      return quitCount.questions;
    }
    for (long hit = 0; hit < hits; ++hit) {
      if (!floor.Next(floorRef)) Fail("the floor missed a hit");
    }
    return hits;
  };
  RunInTurns(state, {{"library", library}, {"floor", bare}}, static_cast<double>(window));
  VxSetQuitHandler(nullptr, nullptr);
  if (std::strcmp(libraryRef, floorRef) != 0) Fail("the floor's last hit is another note");
  state.counters["notes"] = static_cast<double>(window);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FindText)
    ->Apply([](Registration* b) {
      OnSets(b, {"absent", "matchCase"}, {{0, 1}, {1, 0}});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellix::bench
