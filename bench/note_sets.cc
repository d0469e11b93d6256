/*
 * Builds the note files the benchmarks work on and answers the library's questions a second time
 * with plain SQLite, so that RunInTurns can time both side by side and compare their totals. Sets
 * makes one NoteSets per size: it creates the files, saves generated notes through the interface,
 * then opens a FloorFile on each. A question runs file by file through those prepared statements
 * into a PassageAnswer or ChapterMarks, which need Begin before the first Add and Finish after the
 * last. The temporary folder and the record of what the interface has open are shared by the whole
 * process.
 */
#include "note_sets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <unordered_set>

#include "indexlib/sqlite_connection.h"
#include "lookup/note_record_block.h"
#include "lookup/passage_search.h"
#include "reftext/verse_range.h"
#include "scripture/verse_decoder.h"
#include "scripture/versification.h"

namespace vellix::bench {

void Fail(const std::string& why) {
  std::fprintf(stderr, "note benchmarks: %s\n", why.c_str());
  std::abort();
}

namespace {

// The benchmarks' temporary folder, removed at exit.
class TemporaryRoot {
 public:
  TemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    path = pattern;
  }
  ~TemporaryRoot() {
    // With an error_code a failed removal is dropped, not thrown; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TemporaryRoot(const TemporaryRoot&) = delete;
  TemporaryRoot& operator=(const TemporaryRoot&) = delete;

  std::string path;
};

TemporaryRoot& Root() {
  static TemporaryRoot root;
  return root;
}

std::string& OpenFiles() {
  static std::string open;
  return open;
}

void WriteConfiguration(const std::string& path, const std::string& notesDir,
                        const std::string& list) {
  // The stream is a temporary that closes at the end of the statement, so the file is fully
  // written before INITDATABASE reads it.
  std::ofstream(path) << "[Path]\nNotes=" << notesDir
                      << "\n[Annotation Files]\nNotesToView=" << list << "\n";
}

}  // namespace

BenchHost& Host() {
  static BenchHost host;
  return host;
}

std::string BenchFolder(const std::string& name) {
  const std::string folder = Root().path + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

std::string HostConfiguration() { return Root().path + "/host.ini"; }

void OpenThroughInterface(const std::string& notesDir, const std::string& list) {
  const std::string wanted = notesDir + "\n" + list;
  // Skips the opening when this folder and list are already open. The joined string holds a
  // newline, so it never equals the cleared one that ForgetOpenFiles leaves.
  if (OpenFiles() == wanted) return;
  const std::string config = HostConfiguration();
  WriteConfiguration(config, notesDir, list);
  if (INITDATABASE(config.c_str(), Host().Window()) == 0 || OPENFILES(Host().Window()) != 1) {
    Fail("cannot open " + list);
  }
  OpenFiles() = wanted;
}

void ForgetOpenFiles() { OpenFiles().clear(); }

// Manual time means that each iteration must report its own with SetIterationTime, as RunInTurns
// does.
void SetsTiming(Registration* b) { b->UseManualTime()->MinTime(kSetsMinTime); }

// names and values run in parallel and leave out the notes per file, which goes in front and so is
// state.range(0). Each combination is run: one extra argument with three values gives 2 x 3 = 6
// runs.
void OnSets(Registration* b, const std::vector<std::string>& names,
            const std::vector<std::vector<std::int64_t>>& values) {
  std::vector<std::string> allNames = {"notesPerFile"};
  allNames.insert(allNames.end(), names.begin(), names.end());
  std::vector<std::vector<std::int64_t>> allValues = {{kSmallSets, kLargeSets}};
  allValues.insert(allValues.end(), values.begin(), values.end());
  b->ArgNames(allNames)->ArgsProduct(allValues);
  SetsTiming(b);
}

// The first workload is the library's, the others its floors; the numbers they return must add up
// to the same total. perIteration is how many calls one run() stands for, so that times come out
// per call.
void RunInTurns(benchmark::State& state, const std::vector<Workload>& workloads,
                double perIteration) {
  std::vector<Nanos> taken(workloads.size(), Nanos{0});
  std::vector<long> answers(workloads.size(), 0);
  std::size_t round = 0;
  for (auto _ : state) {
    Nanos first{0};
    for (std::size_t step = 0; step < workloads.size(); ++step) {
      // The starting workload moves on by one each round, so none always runs on caches another
      // has warmed: with three, the orders are 0 1 2, then 1 2 0, then 2 0 1.
      const std::size_t which = (round + step) % workloads.size();
      const auto begin = Clock::now();
      answers[which] += workloads[which].run();
      const Nanos spent = Clock::now() - begin;
      taken[which] += spent;
      if (which == 0) first = spent;
    }
    ++round;
    state.SetIterationTime(std::chrono::duration<double>(first).count());
  }
  const double calls = static_cast<double>(state.iterations()) * perIteration;
  // From nanoseconds to microseconds a call: 4,000,000 ns in 2 iterations of 100 calls is 20 us.
  state.counters["us"] = taken[0].count() / calls / 1000;
  for (std::size_t w = 1; w < workloads.size(); ++w) {
    state.counters[workloads[w].name + "_us"] = taken[w].count() / calls / 1000;
    state.counters["x_" + workloads[w].name] = taken[0].count() / taken[w].count();
    // A floor with another answer did other work, so its time is no measure for the library's and
    // the run is reported as an error.
    if (answers[w] != answers[0]) {
      state.SkipWithError((workloads[w].name + " answered " + std::to_string(answers[w]) +
                           ", the library " + std::to_string(answers[0]))
                              .c_str());
    }
  }
}

// Takes over the block: the header is copied out before the block is freed, so the caller has no
// handle left to release.
VxResultHeader TakeHeader(VxHandle block) {
  if (block == 0) Fail("a passage call failed");
  VxResultHeader header{};
  std::memcpy(&header, VxGlobalLock(block), sizeof header);
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  return header;
}

std::uint32_t TakeCount(VxHandle block) { return TakeHeader(block).count; }

// ---- BareFile ------------------------------------------------------------------------------

BareFile::BareFile(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    Fail(path);
  }
  Exec("PRAGMA journal_mode=DELETE");
  Exec("PRAGMA synchronous=FULL");
  // SQLite looks functions up when it prepares a statement, so this comes before FloorFile
  // prepares those that call vx_note_key.
  if (vellix::DefineNoteKeyFunction(db) != SQLITE_OK) Fail(sqlite3_errmsg(db));
  begin = Prepare("BEGIN");
  commit = Prepare("COMMIT");
}

BareFile::~BareFile() {
  // Statements go first: sqlite3_close refuses, and leaves the connection open, while one is not
  // finalized.
  for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
  sqlite3_close(db);
}

// The statement stays the property of the BareFile, whose destructor finalizes it; callers only
// bind, step and reset.
sqlite3_stmt* BareFile::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    Fail(sqlite3_errmsg(db));
  }
  statements.push_back(statement);
  return statement;
}

void BareFile::Exec(const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
}

void BareFile::Run(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) Fail("BEGIN or COMMIT failed");
  sqlite3_reset(statement);
}

bool Hit(sqlite3_stmt* statement, std::int64_t key) {
  sqlite3_bind_int64(statement, 1, key);
  const bool hit = sqlite3_step(statement) == SQLITE_ROW;
  // Ends the read and frees the statement for the next key; SQLite refuses to bind on one that
  // still stands at a row.
  sqlite3_reset(statement);
  return hit;
}

// ---- The notes -----------------------------------------------------------------------------

namespace {

// Two spans overlap when each starts no later than the other ends. SetNotesOf drops the spans that
// do, so the sets hold no note on this chapter, not even one on its whole book.
bool TouchesNumbers7(VerseIndex first, VerseIndex last) {
  const Versification& v = TheVersification();
  return first <= v.LastVerseOfChapter(kNumbers, kNumbers7) &&
         last >= v.VerseIndexOf(kNumbers, kNumbers7, 1);
}

std::string RangeText(VerseIndex first, VerseIndex last) {
  return VerseRange(VerseValue(first), VerseValue(last)).ToText(255).ToString();
}

std::string NoteText(std::mt19937& generator, const std::string& reference, bool rare) {
  static const char* const kWords[] = {"grace",  "light",    "covenant", "shepherd", "water",
                                       "mercy",  "promise",  "kingdom",  "bread",    "vine",
                                       "spirit", "wisdom",   "faith",    "temple",   "river",
                                       "lamb",   "mountain", "word",     "peace",    "harvest"};
  constexpr unsigned kWordsOfANote = 10;
  std::string text = reference + ":";
  // The place of the rare word among the ten, or 10, which the loop never reaches, for a note
  // without it. The rare word is added before the drawn one, so such a note has eleven words.
  const unsigned rareAt = rare ? generator() % kWordsOfANote : kWordsOfANote;
  for (unsigned w = 0; w < kWordsOfANote; ++w) {
    text += ' ';
    if (w == rareAt) text += std::string(kRareWord) + ' ';
    text += kWords[generator() % std::size(kWords)];
  }
  return text + '.';
}

}  // namespace

// The seed depends only on the file's number, so a file gets the same notes on each run with the
// same standard library, and a smaller count gives the first notes of a larger one. One draw more
// or less changes the notes after it.
std::vector<SetNote> SetNotesOf(int file, int count) {
  const Versification& v = TheVersification();
  std::mt19937 generator(1000 + file);
  std::uniform_int_distribution<int> anyVerse(1, v.LastVerse());
  std::uniform_int_distribution<int> perMille(0, 999);
  std::unordered_set<NoteKey> taken;
  std::vector<SetNote> notes;
  notes.reserve(static_cast<std::size_t>(count));
  while (notes.size() < static_cast<std::size_t>(count)) {
    // Kinds 0 to 799 stay a single verse, 800 to 949 end up to ten verses on in the same chapter,
    // 950 to 969 aim at a later chapter, 970 to 994 take the whole chapter and 995 to 999 the
    // whole book.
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
      // In a book's last chapter the limit gives that same chapter back, so the end drawn below
      // can lie before the start.
      const auto to = static_cast<ChapterNumber>(
          std::min<unsigned>(chapter + 1 + generator() % 3, v.ChaptersInBook(book)));
      last = v.VerseIndexOf(book, to, static_cast<VerseNumber>(1 + generator() % 5));
      // A very short chapter may lack the drawn verse, 1 to 5; the note then runs to the chapter's
      // last verse.
      if (last == kNoVerse) last = v.LastVerseOfChapter(book, to);
    } else if (kind >= 970 && kind < 995) {
      first = v.VerseIndexOf(book, chapter, 1);
      last = v.LastVerseOfChapter(book, chapter);
    } else if (kind >= 995) {
      first = v.VerseIndexOf(book, 1, 1);
      last = v.LastVerseOfBook(book);
    }
    if (last < first) std::swap(first, last);  // through the end of a last chapter
    // Two notes on one span would share a key, so a span already taken is drawn anew and does not
    // count towards count.
    if (TouchesNumbers7(first, last) || !taken.insert(NoteKeyOf(first, last)).second) continue;
    std::string reference = RangeText(first, last);
    std::string text = NoteText(generator, reference, notes.size() % 100 == 0);
    notes.push_back({first, last, std::move(reference), std::move(text)});
  }
  return notes;
}

// ---- TextMatcher ---------------------------------------------------------------------------

namespace {

// A-Z as a-z, eight bytes at a time: a byte whose high bit is clear and that lies in 'A'..'Z'
// gains 0x20.
void FoldInto(std::string_view text, std::string& out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  // The copy has the length of the text, so an offset found in it holds in the text too.
  out.resize(text.size());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    // With the high bits cleared, neither sum can carry into the next byte. Adding 0x3F sets a
    // byte's high bit from 'A' on, adding 0x25 from just past 'Z' on, and ~word drops bytes above
    // 0x7F whose low bits look like a capital. For 'G', 0x47, the sums are 0x86 and 0x6C, so upper
    // holds 0x80; shifted by two that is 0x20, and 0x47 becomes 0x67, 'g'.
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~word & kHighBits;
    word |= upper >> 2;
    std::memcpy(out.data() + i, &word, 8);
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
}

}  // namespace

// The parameter hides the member, hence this->word. Without matchCase the word is folded once here
// and each text in Find; only A-Z is folded, so other letters must match byte for byte.
TextMatcher::TextMatcher(std::string_view word, bool matchCase) : matchCase(matchCase) {
  if (matchCase) {
    this->word = word;
  } else {
    FoldInto(word, this->word);
  }
}

std::ptrdiff_t TextMatcher::Find(std::string_view text) {
  if (!matchCase) {
    FoldInto(text, folded);
    text = folded;
  }
  const void* at = ::memmem(text.data(), text.size(), word.data(), word.size());
  return at == nullptr ? -1 : static_cast<const char*>(at) - text.data();
}

// ---- PassageAnswer -------------------------------------------------------------------------

void PassageAnswer::Begin(bool texts) {
  withTexts = texts;
  cut = false;
  keys.clear();
  files.clear();
  matches.clear();
  textAt.clear();
  found.clear();
}

void PassageAnswer::Add(NoteKey key, std::uint32_t file, std::string_view text) {
  keys.push_back(key);
  files.push_back(file);
  if (withTexts) {
    // An offset into found, not a view, because a later append can move found's memory.
    textAt.emplace_back(static_cast<std::uint32_t>(found.size()),
                        static_cast<std::uint32_t>(text.size()));
    found.append(text);
  }
}

void PassageAnswer::AddHit(NoteKey key, std::uint32_t file, std::int32_t matchOffset) {
  // matches runs parallel to keys, with -1 for notes added without a match. Padding before Add
  // puts the new offset at the new note's place; a plain Add after the last hit would leave
  // matches too short for Finish.
  matches.resize(keys.size(), -1);
  Add(key, file);
  matches.push_back(matchOffset);
}

std::size_t PassageAnswer::Finish(const std::vector<std::string>& codes) {
  order.clear();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // First verse, last verse and place in keys in one word, so a plain sort orders by span and,
    // within a span, by order of adding. First 5, last 9, place 3 gives 0x0005000900000003.
    const std::uint64_t firstLast = std::uint64_t{keys[i].First()} << 16 | keys[i].Last();
    order.push_back(firstLast << 32 | i);
  }
  std::sort(order.begin(), order.end());
  records.clear();
  references.Clear();
  texts.clear();
  VerseDecoder decoder;
  std::size_t bytes = sizeof(VxResultHeader);
  NoteKey printedKey = 0;
  std::pair<std::size_t, std::size_t> printed{0, 0};
  for (const std::uint64_t word : order) {
    const auto i = static_cast<std::uint32_t>(word);
    const NoteKey key = keys[i];
    // Notes on one span are neighbours after the sort, so their reference is made once and reused.
    if (records.empty() || key != printedKey) {
      const std::size_t at = references.size();
      AppendFullReference(references, key, decoder);
      printed = {at, references.size() - at};
      printedKey = key;
    }
    const std::size_t textLength = withTexts ? textAt[i].second : 0;
    // What the note takes in a result block: its record, then reference and text, each with a
    // closing zero. The first note that does not fit ends the answer, even if a later one is
    // smaller.
    const std::size_t more =
        sizeof(VxNoteRecord) + printed.second + 1 + (withTexts ? textLength + 1 : 0);
    if (bytes + more > VX_RESULT_BLOCK_MAX) {
      cut = true;
      break;
    }
    bytes += more;
    VxNoteRecord record{};
    const std::string& code = codes[files[i]];
    // Leaves at least the last char of the zeroed field alone, so the code stays zero-terminated.
    code.copy(record.code, std::min(code.size(), sizeof record.code - 1));
    record.firstVerse = key.First();
    record.lastVerse = key.Last();
    record.referenceOffset = static_cast<std::uint32_t>(texts.size());
    texts.append(references.View().substr(printed.first, printed.second));
    texts += '\0';
    if (withTexts) {
      record.textOffset = static_cast<std::uint32_t>(texts.size());
      record.textLength = static_cast<std::uint32_t>(textLength);
      record.noteLength = record.textLength;
      texts.append(found, textAt[i].first, textLength);
      texts += '\0';
    }
    record.matchOffset = matches.empty() ? -1 : matches[i];
    records.push_back(record);
  }
  return records.size();
}

// ---- ChapterMarks --------------------------------------------------------------------------

ChapterMarks::ChapterMarks(BookNumber book, ChapterNumber chapter) {
  const Versification& v = TheVersification();
  first = v.VerseIndexOf(book, chapter, 1);
  last = v.LastVerseOfChapter(book, chapter);
  chapterKey = NoteKeyOf(first, last);
  bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
}

void ChapterMarks::Begin() {
  flags = 0;
  steps.assign(static_cast<std::size_t>(last - first) + 2, 0);
}

// The note must overlap the chapter, as those from Overlapping do, or the places fall outside
// steps. Only its two ends are marked: in a chapter at 100 to 109, a note on 98 to 102 adds 1 at
// place 0 and takes 1 off at place 3, so Finish counts it on the first three verses.
void ChapterMarks::Add(VerseIndex noteFirst, VerseIndex noteLast) {
  const NoteKey key = NoteKeyOf(noteFirst, noteLast);
  if (key == chapterKey) flags |= VX_RESULT_CHAPTER_NOTE;
  if (key == bookKey) flags |= VX_RESULT_BOOK_NOTE;
  ++steps[std::max(noteFirst, first) - first];
  --steps[std::min(noteLast, last) - first + 1];
}

const std::vector<VxVerseMark>& ChapterMarks::Finish() {
  marks.clear();
  int running = 0;
  // The running sum is the number of notes on the verse, held at 65535 to fit its field. The extra
  // last step, for notes that reach the chapter's end, is not read.
  for (std::size_t verse = 0; verse + 1 < steps.size(); ++verse) {
    running += steps[verse];
    marks.push_back({static_cast<std::uint16_t>(verse + 1),
                     static_cast<std::uint16_t>(std::min(running, 0xFFFF))});
  }
  return marks;
}

// ---- FloorFile -----------------------------------------------------------------------------

FloorFile::FloorFile(const std::string& path)
    : bare(path),
      note(bare.Prepare("SELECT 1 FROM note_records WHERE key = ?1")),
      noteText(bare.Prepare("SELECT data FROM note_records WHERE key = ?1")),
      range(bare.Prepare("SELECT data FROM range_table WHERE key = ?1 ORDER BY ref LIMIT 1")),
      wholeChapter(
          bare.Prepare("SELECT data FROM whole_chapter_table WHERE key = ?1 ORDER BY ref LIMIT 1")),
      keysBetween(
          bare.Prepare("SELECT key FROM note_records WHERE key BETWEEN ?1 AND ?2 ORDER BY key")),
      recordsBetween(bare.Prepare(
          "SELECT key, data FROM note_records WHERE key BETWEEN ?1 AND ?2 ORDER BY key")),
      // A correct answer tests each entry's note record, as the library does, in the statement:
      // an entry whose record is gone names no note.
      rangeEntries(
          bare.Prepare("SELECT data FROM range_table WHERE key = ?1 AND vx_note_key(data) IN "
                       "(SELECT key FROM note_records) ORDER BY ref")),
      wholeChapterEntries(
          bare.Prepare("SELECT data FROM whole_chapter_table WHERE key = ?1 AND "
                       "vx_note_key(data) IN (SELECT key FROM note_records) ORDER BY ref")),
      recordsAfter(bare.Prepare("SELECT key, data FROM note_records WHERE key > ?1 ORDER BY key")) {
}

// Stops at the first hit. lookups grows by one for each statement run: a file without a hit costs
// 3, or 5 with flag.
bool FloorFile::Asks(const NoteQuery& query, bool flag, long& lookups) {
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

namespace {

// The text of the row's column, without the zero the library stores after it.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  // The view points into SQLite's memory and is gone after the statement's next step or reset, so
  // the receiver must use or copy it at once.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
  if (data == nullptr) return {};
  return {data, ::strnlen(data, length)};
}

}  // namespace

// Gives keep the notes that reach over the verse last and end after it. Their keys lie above the
// passage's key range, so they are found through the range entries of that verse, the
// whole-chapter entries of its chapter, and lookups by key.
template <typename Keep>
void FloorFile::ReachingBeyond(VerseIndex last, bool withTexts, Keep keep) {
  const Versification& v = TheVersification();
  const BookNumber book = v.BookOf(last);
  const ChapterNumber chapter = v.ChapterOf(last, book);
  const VerseIndex chapterStart = v.VerseIndexOf(book, chapter, 1);
  const NoteKey chapterKey = NoteKeyOf(chapterStart, v.LastVerseOfChapter(book, chapter));
  const NoteKey bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  // A note found by key: its text read by key when asked for.
  const auto keepByKey = [&](NoteKey key) {
    if (!withTexts) return keep(key, std::string_view());
    sqlite3_bind_int64(noteText, 1, key);
    if (sqlite3_step(noteText) == SQLITE_ROW) keep(key, ColumnText(noteText, 0));
    sqlite3_reset(noteText);
  };
  for (sqlite3_stmt* entries : {rangeEntries, wholeChapterEntries}) {
    sqlite3_bind_int64(entries, 1, entries == rangeEntries ? last : chapterStart);
    while (sqlite3_step(entries) == SQLITE_ROW) {
      const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(entries, 0));
      // The four bytes are the note's key, lowest byte first: first verse, then last. 05 00 09 00
      // is a note on 5 to 9: for a passage ending at 7 it is kept, as key 0x00090005; for one
      // ending at 9 it is left to EndingBetween.
      if (data == nullptr || (data[2] | data[3] << 8) <= last) continue;
      keepByKey(static_cast<NoteKey>(data[0] | data[1] << 8 | data[2] << 16 |
                                     static_cast<NoteKey>(data[3]) << 24));
    }
    sqlite3_reset(entries);
  }
  for (const NoteKey key : {chapterKey, bookKey}) {
    if (key == bookKey && bookKey == chapterKey) break;
    // When the passage ends on the chapter's last verse, its key range has already given the
    // chapter's note; asking again would report it twice.
    if (key.Last() > last && Hit(note, key)) keepByKey(key);
  }
}

// Keys sort by last verse, then by first, so a range of keys is a range of last verses. A return
// below most means the range is used up; otherwise the caller can go on from the last key plus 1.
template <typename Keep>
std::size_t FloorFile::EndingBetween(std::int64_t low, std::int64_t high, bool withTexts,
                                     std::size_t most, Keep keep) {
  sqlite3_stmt* between = withTexts ? recordsBetween : keysBetween;
  sqlite3_bind_int64(between, 1, low);
  sqlite3_bind_int64(between, 2, high);
  std::size_t read = 0;
  while (read < most && sqlite3_step(between) == SQLITE_ROW) {
    ++read;
    const auto key = static_cast<NoteKey>(sqlite3_column_int64(between, 0));
    keep(key, withTexts ? ColumnText(between, 1) : std::string_view());
  }
  sqlite3_reset(between);
  return read;
}

// The first read gives the notes ending inside the passage, the second those ending after it, so
// the two share none. For verses 100 to 102 the keys run from 0x00640000 to 0x0066FFFF, which lets
// in any first verse.
template <typename Keep>
void FloorFile::Overlapping(VerseIndex first, VerseIndex last, bool withTexts, Keep keep) {
  EndingBetween(std::int64_t{first} << 16, std::int64_t{last} << 16 | 0xFFFF, withTexts,
                std::numeric_limits<std::size_t>::max(), keep);
  ReachingBeyond(last, withTexts, keep);
}

// ---- NoteSets ------------------------------------------------------------------------------

NoteSets::NoteSets(int notes) : notesPerFile(notes) {
  const std::string folder = BenchFolder("sets" + std::to_string(notes));
  notesDir = folder + "/notes";
  std::filesystem::create_directory(notesDir);
  // CREATNOTEFILE takes its folder from INITDATABASE, which reads a configuration with no list
  // and opens nothing.
  const std::string config = folder + "/create.ini";
  WriteConfiguration(config, notesDir, "");
  INITDATABASE(config.c_str(), Host().Window());
  for (int f = 0; f < kSetFiles; ++f) {
    names.push_back("P0" + std::to_string(f) + "_" + std::to_string(notes));
    codes.push_back("P0" + std::to_string(f));
    std::string name = names.back();
    if (CREATNOTEFILE(name.data()) != 1) Fail("cannot create " + names.back());
    if (!list.empty()) list += ',';
    list += names.back();
  }
  Open();
  for (int f = 0; f < kSetFiles; ++f) {
    const std::vector<SetNote> fileNotes = SetNotesOf(f, notes);
    std::vector<std::string> requests;
    std::vector<VxNoteToSave> batch;
    requests.reserve(fileNotes.size());
    for (const SetNote& note : fileNotes) requests.push_back(codes[f] + " " + note.reference);
    // The batch holds pointers into requests and fileNotes, so requests is filled completely first
    // and both live until the save is done.
    for (std::size_t i = 0; i < fileNotes.size(); ++i) {
      batch.push_back({requests[i].c_str(), fileNotes[i].text.c_str()});
    }
    if (VxSaveNotes(batch.data(), static_cast<std::uint32_t>(batch.size())) != batch.size()) {
      Fail("cannot save the notes of " + names[f]);
    }
    // Opened after the save, as preparing the floor's statements needs the file's tables to exist.
    floors.push_back(std::make_unique<FloorFile>(PathOf(f)));
  }
}

// With perCall each file's lookups get a transaction of their own; without it the caller puts
// BeginAll and CommitAll around its questions. The commit precedes the return, so a hit leaves no
// transaction open.
bool NoteSets::Ask(const NoteQuery& query, bool flag, bool perCall, long& lookups) {
  for (const auto& file : floors) {
    if (perCall) file->bare.Begin();
    const bool hit = file->Asks(query, flag, lookups);
    if (perCall) file->bare.Commit();
    if (hit) return true;
  }
  return false;
}

// SQLite allows no BEGIN inside a transaction, so the methods that begin their own must wait until
// CommitAll.
void NoteSets::BeginAll() {
  for (const auto& file : floors) file->bare.Begin();
}

void NoteSets::CommitAll() {
  for (const auto& file : floors) file->bare.Commit();
}

std::size_t NoteSets::NotesOfPassage(VerseIndex first, VerseIndex last, bool withTexts,
                                     PassageAnswer& answer) {
  answer.Begin(withTexts);
  for (std::size_t f = 0; f < floors.size(); ++f) {
    FloorFile& file = *floors[f];
    const auto at = static_cast<std::uint32_t>(f);
    file.bare.Begin();
    file.Overlapping(first, last, withTexts,
                     [&](NoteKey key, std::string_view text) { answer.Add(key, at, text); });
    file.bare.Commit();
  }
  return answer.Finish(codes);
}

std::size_t NoteSets::SearchNotes(VerseIndex first, VerseIndex last, TextMatcher& matcher,
                                  PassageAnswer& answer) {
  answer.Begin(false);
  for (std::size_t f = 0; f < floors.size(); ++f) {
    FloorFile& file = *floors[f];
    // The last key read, match or not, from which the next step goes on. ReachingBeyond sets it
    // too, but it is used only after a full step, which has set it again.
    NoteKey lastRead = 0;
    const auto keep = [&](NoteKey key, std::string_view text) {
      lastRead = key;
      const std::ptrdiff_t match = matcher.Find(text);
      if (match >= 0) {
        answer.AddHit(key, static_cast<std::uint32_t>(f), static_cast<std::int32_t>(match));
      }
    };
    file.bare.Begin();
    file.ReachingBeyond(last, true, keep);
    file.bare.Commit();
    const std::int64_t high = std::int64_t{last} << 16 | 0xFFFF;
    // Each step is a transaction of its own, so none is open while Should_I_Quit runs. A full step
    // is followed by another even if nothing is left: twice kSearchStepNotes notes take three
    // steps.
    for (std::int64_t low = std::int64_t{first} << 16;;) {
      file.bare.Begin();
      const std::size_t read = file.EndingBetween(low, high, true, kSearchStepNotes, keep);
      file.bare.Commit();
      if (read < kSearchStepNotes) break;
      const std::string progress = codes[f] + ":" + FullReference(lastRead);
      if (Should_I_Quit(progress.c_str()) != 0) break;
      low = std::int64_t{lastRead} + 1;
    }
  }
  return answer.Finish(codes);
}

const std::vector<VxVerseMark>& NoteSets::MarksOf(ChapterMarks& marks) {
  // One Begin for all files, so a verse's count adds up their notes. The result belongs to marks
  // and lasts until its next Finish.
  marks.Begin();
  for (const auto& file : floors) {
    file->bare.Begin();
    file->Overlapping(marks.First(), marks.Last(), false,
                      [&](NoteKey key, std::string_view) { marks.Add(key.First(), key.Last()); });
    file->bare.Commit();
  }
  return marks.Finish();
}

std::size_t NoteSets::SetMarksOf(ChapterMarks& marks) {
  std::size_t covered = 0;
  for (const auto& file : floors) {
    // A Begin for each file keeps the marks apart: a verse with notes in three files adds 3 to the
    // sum.
    marks.Begin();
    file->bare.Begin();
    file->Overlapping(marks.First(), marks.Last(), false,
                      [&](NoteKey key, std::string_view) { marks.Add(key.First(), key.Last()); });
    file->bare.Commit();
    for (const VxVerseMark& mark : marks.Finish()) covered += mark.notes != 0 ? 1 : 0;
  }
  return covered;
}

NoteSets& Sets(int notesPerFile) {
  static std::map<int, std::unique_ptr<NoteSets>> sets;
  auto& made = sets[notesPerFile];
  // The first call for a size creates and fills its files, so it belongs before a timed loop;
  // later calls return the same sets.
  if (!made) made = std::make_unique<NoteSets>(notesPerFile);
  return *made;
}

}  // namespace vellix::bench
