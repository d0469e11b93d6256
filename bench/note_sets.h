// The fixture the note-call benchmarks share, and the pieces of their floors.
//
// NoteSets(n) is ten note files of n notes each (5,000 and 50,000 in the benchmarks), made once per
// process and size in a folder removed at exit: created with CREATNOTEFILE, filled with one
// VxSaveNotes call per file (one transaction each), and opened through the interface when a
// benchmark asks for them. Each file's notes are distinct passages spread over the canon: per
// thousand drawn, 800 on one verse, 150 on a few verses of one chapter, 20 through two to four
// chapters, 25 on a whole chapter, 5 on a whole book; a drawn passage a file already has is drawn
// again, so at 50,000 (more notes than the canon has verses) ranges make up the rest. No note
// touches Numbers 7, so a question about it asks every file. Each text is the reference and ten
// words of a list of twenty; kCommonWord is one of them (in about 40% of the notes), kRareWord is
// in one note in a hundred, kAbsentWord in none.
//
// The floors read the same files through bare SQLite connections (FloorFile), opened as the
// library opens its own, each statement reading what the answer needs through an index. What an
// answer does after the reads (sorting, printing references with the library's formatter, the
// records of a result block) is PassageAnswer and ChapterMarks, shared with the SQLite peer
// (sqlite_peer.h), so the floors and the peer differ from the library only in how they find the
// notes.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "lookup/note_query.h"
#include "reftext/note_key.h"
#include "scripture/inline_string.h"
#include "scripture/scripture_limits.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {

inline constexpr int kSetFiles = 10;
inline constexpr int kSmallSets = 5000;
inline constexpr int kLargeSets = 50000;
inline constexpr const char* kCommonWord = "grace";
inline constexpr const char* kRareWord = "needle";
inline constexpr const char* kAbsentWord = "unicorn";
// The chapter no note of the sets touches.
inline constexpr BookNumber kNumbers = 4;
inline constexpr ChapterNumber kNumbers7 = 7;

// The least library time of each benchmark on the sets. The floors and the peer run as often
// beside the library, some for many times its time, and the whole binary runs within minutes.
inline constexpr double kSetsMinTime = 0.05;

using Registration = benchmark::internal::Benchmark;
// A benchmark on the sets runs on manual time (the library's), for at least kSetsMinTime.
void SetsTiming(Registration* b);
// Its arguments: first the notes per file (both sizes), then one list of values for each further
// name, every combination.
void OnSets(Registration* b, const std::vector<std::string>& names = {},
            const std::vector<std::vector<std::int64_t>>& values = {});

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::duration<double, std::nano>;

[[noreturn]] void Fail(const std::string& why);

// The host window every benchmark registers its files with.
BenchHost& Host();
// A fresh folder of its own under the benchmarks' temporary folder, removed at exit.
std::string BenchFolder(const std::string& name);
// Opens the listed files of notesDir through the interface (INITDATABASE and OPENFILES), unless
// they are the ones open now.
void OpenThroughInterface(const std::string& notesDir, const std::string& list);
// The configuration OpenThroughInterface gave INITDATABASE last.
std::string HostConfiguration();
// Forgets which files are open, after a benchmark opened or closed files itself.
void ForgetOpenFiles();

// One workload of a benchmark that runs several in turns: its name in the counters, and what it
// does, answering a count (notes found, hits) that every workload of the benchmark must give.
struct Workload {
  std::string name;
  std::function<long()> run;
};
// Runs every workload once per iteration, in an order that moves on by one each iteration, timed
// apart: the library, its floors and the peer read the same pages, so whichever runs right after
// another finds them warm, and each goes first as often. The benchmark's time is the first
// workload's (the library's). Counters: us, the first one's microseconds per call (perIteration
// calls an iteration); for every other, <name>_us and x_<name>, the first one's time over its. A
// workload that answers another count than the first skips the benchmark with an error.
void RunInTurns(benchmark::State& state, const std::vector<Workload>& workloads,
                double perIteration = 1);

// The header of a passage call's block; frees the block.
VxResultHeader TakeHeader(VxHandle block);
std::uint32_t TakeCount(VxHandle block);

// A bare connection to a note file, opened as the library opens its own, and the statements
// prepared on it, finalized with it.
class BareFile {
 public:
  explicit BareFile(const std::string& path);
  ~BareFile();
  BareFile(const BareFile&) = delete;
  BareFile& operator=(const BareFile&) = delete;

  sqlite3_stmt* Prepare(const char* sql);
  void Exec(const char* sql);
  sqlite3* Connection() const { return db; }
  void Begin() { Run(begin); }
  void Commit() { Run(commit); }

 private:
  static void Run(sqlite3_stmt* statement);

  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
};

// Whether the statement finds a row for the key; resets it.
bool Hit(sqlite3_stmt* statement, std::int64_t key);

// One note of a set as it is drawn.
struct SetNote {
  VerseIndex first;
  VerseIndex last;
  std::string reference;
  std::string text;
};
// The notes of file number `file` of a set of `count` notes a file; the same every time.
std::vector<SetNote> SetNotesOf(int file, int count);

// A search text found as FINDTEXT and VxSearchNotes find it: exactly, or with A-Z and a-z folded
// (eight bytes at a time, then memmem, as a careful plain search does).
class TextMatcher {
 public:
  TextMatcher(std::string_view word, bool matchCase);
  // The offset of the first match in text, or -1.
  std::ptrdiff_t Find(std::string_view text);

 private:
  std::string word;
  bool matchCase;
  std::string folded;
};

// What a passage call's answer does with the notes found, done plainly: the notes sorted in Bible
// order (first verse, last verse, file) with std::sort, then a record each (VxNoteRecord), its
// full reference printed with the library's formatter (once for notes that share a key, as the
// library does) and its text copied, until the block would pass VX_RESULT_BLOCK_MAX, as the
// library cuts its block.
class PassageAnswer {
 public:
  void Begin(bool withTexts);
  // A note found in file `file` (its place in the list); the text is copied.
  void Add(NoteKey key, std::uint32_t file, std::string_view text = {});
  void AddHit(NoteKey key, std::uint32_t file, std::int32_t matchOffset);
  // Builds the answer; the records it holds.
  std::size_t Finish(const std::vector<std::string>& codes);
  bool Cut() const { return cut; }
  std::size_t Found() const { return keys.size(); }

 private:
  bool withTexts = false;
  bool cut = false;
  std::vector<NoteKey> keys;
  std::vector<std::uint32_t> files;
  std::vector<std::int32_t> matches;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> textAt;  // in found
  std::string found;                                            // the texts read
  std::vector<std::uint64_t> order;
  std::vector<VxNoteRecord> records;
  InlineString references;
  std::string texts;
};

// The marks of a chapter from the notes that overlap it: one pass over the notes (+1 where a note
// begins inside the chapter, -1 after where it ends), then the running sum per verse, and the
// flags of a note on exactly the chapter or its book.
class ChapterMarks {
 public:
  ChapterMarks(BookNumber book, ChapterNumber chapter);
  void Begin();
  void Add(VerseIndex first, VerseIndex last);
  // The marks; the flags as VxMarksOfChapter sets them.
  const std::vector<VxVerseMark>& Finish();
  std::uint32_t Flags() const { return flags; }
  VerseIndex First() const { return first; }
  VerseIndex Last() const { return last; }

 private:
  VerseIndex first;
  VerseIndex last;
  NoteKey chapterKey;
  NoteKey bookKey;
  std::uint32_t flags = 0;
  std::vector<int> steps;
  std::vector<VxVerseMark> marks;
};

// A bare connection to one file of a set and the statements of the floors.
struct FloorFile {
  explicit FloorFile(const std::string& path);

  // ISTHEREANOTE's lookups of one question (the verse key, RANGE_TABLE, WHOLE_CHAPTER_TABLE, and
  // with the flag the chapter and book keys), stopping at the first hit.
  bool Asks(const NoteQuery& query, bool flag, long& lookups);
  // The notes of this file that overlap first to last, as the library finds them: the key range
  // of the notes ending inside (EndingBetween), then ReachingBeyond; keep(key, text) for each, the
  // text only withTexts (read in the same statement for the key range, by key for the others).
  template <typename Keep>
  void Overlapping(VerseIndex first, VerseIndex last, bool withTexts, Keep keep);
  // The notes whose key lies in low..high, at most `most` of them; how many were read.
  template <typename Keep>
  std::size_t EndingBetween(std::int64_t low, std::int64_t high, bool withTexts, std::size_t most,
                            Keep keep);
  // The notes that cover last and end after it: the entries under last in both range tables, the
  // keys of last's chapter and book.
  template <typename Keep>
  void ReachingBeyond(VerseIndex last, bool withTexts, Keep keep);

  BareFile bare;
  sqlite3_stmt* note;
  sqlite3_stmt* noteText;
  sqlite3_stmt* range;
  sqlite3_stmt* wholeChapter;
  sqlite3_stmt* keysBetween;
  sqlite3_stmt* recordsBetween;
  sqlite3_stmt* rangeEntries;
  sqlite3_stmt* wholeChapterEntries;
  sqlite3_stmt* recordsAfter;  // the walk: every record after a key, in key order
};

// Ten files of one size, their floor connections and their notes' codes.
class NoteSets {
 public:
  explicit NoteSets(int notesPerFile);

  int NotesPerFile() const { return notesPerFile; }
  const std::string& NotesDir() const { return notesDir; }
  const std::string& List() const { return list; }
  const std::vector<std::string>& Names() const { return names; }
  const std::vector<std::string>& Codes() const { return codes; }
  std::string PathOf(int file) const { return notesDir + "/" + names[file]; }
  FloorFile& Floor(int file) { return *floors[file]; }

  void Open() const { OpenThroughInterface(notesDir, list); }

  // ISTHEREANOTE's floor: per file in list order, its lookups, stopping at the first hit; each
  // file's lookups in one read transaction of their own (perCall), or in the one the caller
  // keeps open on every file.
  bool Ask(const NoteQuery& query, bool flag, bool perCall, long& lookups);
  void BeginAll();
  void CommitAll();

  // The answer floor of VxNotesOfPassage: every file's notes overlapping first to last, each file
  // in one read transaction, then the answer built.
  std::size_t NotesOfPassage(VerseIndex first, VerseIndex last, bool withTexts,
                             PassageAnswer& answer);
  // The answer floor of VxSearchNotes, in the transactions the search is made of: per file the
  // notes reaching beyond last in one, then the notes ending inside in steps of the library's
  // kSearchStepNotes, each step one read transaction, with Should_I_Quit asked between steps with
  // none open; every note searched, the hits kept without texts.
  std::size_t SearchNotes(VerseIndex first, VerseIndex last, TextMatcher& matcher,
                          PassageAnswer& answer);
  // The answer floor of VxMarksOfChapter.
  const std::vector<VxVerseMark>& MarksOf(ChapterMarks& marks);
  // The answer floor of VxMarksOfChapterBySet: the same reads, each file's marks counted apart;
  // how many verses of the files their notes cover, the records of the call's answer.
  std::size_t SetMarksOf(ChapterMarks& marks);

 private:
  int notesPerFile;
  std::string notesDir;
  std::string list;
  std::vector<std::string> names;
  std::vector<std::string> codes;
  std::vector<std::unique_ptr<FloorFile>> floors;
};

// The sets of that size, made on first use.
NoteSets& Sets(int notesPerFile);

}  // namespace vellix::bench
