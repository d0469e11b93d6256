// The word index: FTS5 tables without content of their own, filled with the folded word text of
// every note (scripture/text_fold.h), and the auxiliary function that maps matches back to byte
// offsets in the stored text.
#include "indexlib/word_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "indexlib/index_file_state.h"
#include "indexlib/sqlite_connection.h"
#include "scripture/text_fold.h"

namespace vellix {
namespace {

// Marks stay inside words (the points of Hebrew, the vowel signs of Tamil); the text handed to the
// tables is folded already, so the tokenizer's own folding changes nothing more and its removal of
// diacritics is off.
#define VX_WORD_TOKENIZER "tokenize=\"unicode61 remove_diacritics 0 categories 'L* N* Co M*'\""
// One table, two columns: the words as written (case folded) and with diacritics folded too. A
// query names its column.
constexpr const char* kTableName = "note_words";
constexpr const char* kScanName = "temp.vx_scan_words";
// One more than the longest note text GETNOTE reads.
constexpr std::size_t kLongestText = 29999;

// The name of a table without its schema ("vx_scan_words" of "temp.vx_scan_words").
std::string Bare(const char* name) {
  const char* dot = std::strchr(name, '.');
  return dot == nullptr ? name : dot + 1;
}

std::string CreateTable(const char* name) {
  return std::string("CREATE VIRTUAL TABLE IF NOT EXISTS ") + name +
         " USING fts5(text, folded, content='', " VX_WORD_TOKENIZER ");";
}

std::string EmptyTable(const char* name) {
  return std::string("INSERT INTO ") + name + "(" + Bare(name) + ") VALUES('delete-all');";
}

std::string InsertInto(const char* name) {
  return std::string("INSERT INTO ") + name + "(rowid, text, folded) VALUES(?1, ?2, ?3)";
}

// Binds key and the two word texts of text as ?1, ?2, ?3 and steps use.
int StepWithWords(StatementUse& use, std::int64_t key, std::string_view text, FoldedText& words,
                  FoldedText& folded) {
  WordTextOf(text, false, words, false);
  WordTextOf(text, true, folded, false);
  use.BindInteger(1, key);
  int code = use.BindBlob(2, words.text.data(), words.text.size());
  if (code == SQLITE_OK) code = use.BindBlob(3, folded.text.data(), folded.text.size());
  return code == SQLITE_OK ? use.Step() : code;
}

// Fills the table named from note_records; it is empty.
Status FillTable(OpenNoteFile& file, const char* name) {
  Statement insert;
  {
    const std::string sql = InsertInto(name);
    Status status = Statement::Prepare(file.connection, sql.c_str(), insert);
    if (!status.ok()) return status;
  }
  Statement records;
  Status status = Statement::Prepare(file.connection,
                                     "SELECT key, data FROM note_records WHERE key <> 0", records);
  if (!status.ok()) return status;
  StatementUse use(records);
  FoldedText words;
  FoldedText folded;
  for (;;) {
    int code = use.Step();
    if (code == SQLITE_DONE) return Status::Ok();
    if (code != SQLITE_ROW) return file.connection.Failure(code, "index the words of");
    StatementUse add(insert);
    code = StepWithWords(add, use.Integer(0), NoteTextOfRecord(use.Blob(1)), words, folded);
    if (code != SQLITE_DONE) return file.connection.Failure(code, "index the words of");
  }
}

// vx_word_matches(table, data, folded): the byte offset and length of every match of the row's
// query in the note text of data, as 32-bit pairs in a blob, in order, overlaps merged.
void WordMatches(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
                 sqlite3_value** values) {
  if (count != 2) {
    sqlite3_result_error(context, "vx_word_matches takes the table, the data and folded", -1);
    return;
  }
  const char* bytes = static_cast<const char*>(sqlite3_value_blob(values[0]));
  const std::string_view text = NoteTextOfRecord(
      bytes == nullptr
          ? std::string_view()
          : std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
  try {
    // An ASCII text folds byte for byte (A-Z to a-z, nothing decomposes, no diacritic), so its
    // tokens lie where the folded text's do: it is tokenized as it stands and the tokens' offsets
    // are the text's own. Any other text is folded with the map of its bytes back to the source.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Scratch kept between calls (one call per hit of a search), so a hit costs no allocations.
    thread_local FoldedText words;
    thread_local std::vector<std::pair<int, int>> tokens;
    thread_local std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    thread_local std::vector<std::uint32_t> pairs;
    tokens.clear();
    spans.clear();
    pairs.clear();
    if (!ascii) WordTextOf(text, sqlite3_value_int(values[1]) != 0, words, true);
    const std::string_view tokenized = ascii ? text : std::string_view(words.text);
    const auto token = [](void* context, int flags, const char*, int, int start, int end) {
      if ((flags & FTS5_TOKEN_COLOCATED) == 0) {
        static_cast<std::vector<std::pair<int, int>>*>(context)->emplace_back(start, end);
      }
      return SQLITE_OK;
    };
    int code =
        api->xTokenize(fts, tokenized.data(), static_cast<int>(tokenized.size()), &tokens, token);
    int matches = 0;
    if (code == SQLITE_OK) code = api->xInstCount(fts, &matches);
    for (int i = 0; code == SQLITE_OK && i < matches; ++i) {
      int phrase = 0, column = 0, offset = 0;
      code = api->xInst(fts, i, &phrase, &column, &offset);
      const int size = api->xPhraseSize(fts, phrase);
      const std::size_t first = static_cast<std::size_t>(offset);
      const std::size_t last = first + static_cast<std::size_t>(std::max(size, 1)) - 1;
      if (code != SQLITE_OK || offset < 0 || last >= tokens.size()) continue;
      const std::size_t begin = static_cast<std::size_t>(tokens[first].first);
      const std::size_t end = static_cast<std::size_t>(tokens[last].second);
      if (ascii) {
        if (begin < end && end <= text.size()) {
          spans.emplace_back(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
        }
        continue;
      }
      if (end == 0 || end > words.sourceEnd.size()) continue;
      spans.emplace_back(words.sourceStart[begin], words.sourceEnd[end - 1]);
    }
    if (code != SQLITE_OK) {
      sqlite3_result_error_code(context, code);
      return;
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& [start, end] : spans) {
      if (!pairs.empty() && start <= pairs[pairs.size() - 2] + pairs.back()) {
        const std::uint32_t from = pairs[pairs.size() - 2];
        pairs.back() = std::max(pairs.back(), end - from);
        continue;
      }
      pairs.push_back(start);
      pairs.push_back(end - start);
    }
    sqlite3_result_blob(context, pairs.data(), static_cast<int>(pairs.size() * 4),
                        SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// Defines vx_word_matches on the connection, once.
Status DefineWordMatches(OpenNoteFile& file) {
  WordIndexState& words = file.words;
  if (words.functionDefined) return Status::Ok();
  sqlite3* db = file.connection.get();
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  if (api == nullptr) return file.connection.Failure(code, "search the words of");
  code = api->xCreateFunction(api, "vx_word_matches", nullptr, WordMatches, nullptr);
  if (code != SQLITE_OK) return file.connection.Failure(code, "search the words of");
  words.functionDefined = true;
  return Status::Ok();
}

// The query restricted to the column of its kind.
std::string InColumn(std::string_view query, bool foldDiacritics) {
  return std::string(foldDiacritics ? "{folded} : (" : "{text} : (") + std::string(query) + ")";
}

Status NoFts5(const OpenNoteFile& file) {
  return Status::Error(StatusCode::kFileFailed, SQLITE_ERROR,
                       "cannot search the words of " + file.connection.path() +
                           ": the SQLite library in use was built without FTS5, which the word "
                           "search needs");
}

// The table a search reads: the file's own when current, else an index of the notes in the
// temporary database, built now unless it was built at this change counter.
Status TableToSearch(OpenNoteFile& file, const char*& name) {
  bool holds = false;
  std::uint32_t counter = 0;
  Status status = ReadStamp(file, holds, counter);
  if (!status.ok()) return status;
  WordIndexState& words = file.words;
  if (words.current) {
    name = kTableName;
    return Status::Ok();
  }
  name = kScanName;
  if (words.scanBuilt && words.scanCounter == counter) return Status::Ok();
  words.scanBuilt = false;
  status = file.connection.Exec(CreateTable(kScanName).c_str(), "search the words of");
  if (status.ok())
    status = file.connection.Exec(EmptyTable(kScanName).c_str(), "search the words of");
  if (status.ok()) status = FillTable(file, kScanName);
  if (!status.ok()) return status;
  words.scanBuilt = true;
  words.scanCounter = counter;
  return Status::Ok();
}

}  // namespace

bool Fts5Available() noexcept {
  static const bool available = sqlite3_compileoption_used("ENABLE_FTS5") != 0;
  return available;
}

void SetWordsCurrent(WordIndexState& state, bool present, std::int64_t stamp,
                     std::uint32_t counter) noexcept {
  state.present = present;
  state.current = present && stamp == counter;
}

Status CreateWordIndexTables(SqliteConnection& connection) {
  return connection.Exec(CreateTable(kTableName).c_str(), "index the words of");
}

bool HasWordTables(const SqliteConnection& connection) noexcept {
  return connection.HasTable("note_words_config");
}

std::string_view NoteTextOfRecord(std::string_view data) noexcept {
  const std::size_t zero = data.find('\0');
  return data.substr(0,
                     std::min(zero == std::string_view::npos ? data.size() : zero, kLongestText));
}

Status PrepareWordIndex(OpenNoteFile& file) {
  WordIndexState& words = file.words;
  words.kept = false;
  words.madeInTransaction = false;
  if (!Fts5Available()) return Status::Ok();
  // Another program may have dropped them meanwhile.
  if (words.present && !HasWordTables(file.connection)) words.present = words.current = false;
  // A file without the tables gets them from the first change of a note text (ChangeWords) or
  // search (BuildWordIndex), so a new file, or one that only ever holds its summary, stays small.
  if (!words.present) return Status::Ok();
  return BuildWordIndex(file);
}

Status BuildWordIndex(OpenNoteFile& file) {
  WordIndexState& words = file.words;
  if (words.kept || !Fts5Available()) return Status::Ok();
  if (!words.present) {
    Status made = CreateWordIndexTables(file.connection);
    if (!made.ok()) return made;
    words.present = true;
    words.madeInTransaction = true;
  }
  if (!words.current) {
    Status built = file.connection.Exec(EmptyTable(kTableName).c_str(), "index the words of");
    if (built.ok()) built = FillTable(file, kTableName);
    if (!built.ok()) return built;
  }
  words.kept = true;
  return Status::Ok();
}

Status ChangeWords(OpenNoteFile& file, std::int64_t key, const void* newData,
                   std::uint32_t length) {
  WordIndexState& words = file.words;
  if (key == 0 || !Fts5Available()) return Status::Ok();
  if (!words.kept) {
    Status built = BuildWordIndex(file);
    if (!built.ok()) return built;
  }
  if (words.insert.get() == nullptr) {
    words.insert.Define(file.connection, InsertInto(kTableName));
    words.remove.Define(file.connection, std::string("INSERT INTO ") + kTableName + "(" +
                                             kTableName +
                                             ", rowid, text, folded) VALUES('delete', ?1, ?2, ?3)");
  }
  FoldedText wordText;
  FoldedText foldedText;
  const std::string_view text =
      newData == nullptr
          ? std::string_view()
          : NoteTextOfRecord(std::string_view(static_cast<const char*>(newData), length));
  {
    // A contentless table forgets a row only given the texts it was indexed with; they are the
    // stored record's, folded again the same way.
    StatementUse old(file.statements.noteRecords.find);
    old.BindInteger(1, key);
    int code = old.Step();
    if (code == SQLITE_ROW) {
      const std::string oldText(NoteTextOfRecord(old.Blob(2)));
      // A note saved with the text it has (an editor's save of an unchanged note) keeps its words.
      if (newData != nullptr && oldText == text) return Status::Ok();
      StatementUse remove(words.remove);
      code = StepWithWords(remove, key, oldText, wordText, foldedText);
    }
    if (code != SQLITE_DONE) return file.connection.Failure(code, "index the words of");
  }
  if (newData == nullptr) return Status::Ok();
  StatementUse add(words.insert);
  const int code = StepWithWords(add, key, text, wordText, foldedText);
  if (code != SQLITE_DONE) return file.connection.Failure(code, "index the words of");
  return Status::Ok();
}

Status WriteWordsStamp(OpenNoteFile& file, std::uint32_t stamp) {
  WordIndexState& words = file.words;
  if (!words.kept) return Status::Ok();
  if (words.writeStamp.get() == nullptr) {
    words.writeStamp.Define(
        file.connection, "INSERT OR REPLACE INTO note_file_state(name, value) VALUES('words', ?1)");
  }
  StatementUse use(words.writeStamp);
  use.BindInteger(1, stamp);
  const int code = use.Step();
  return code == SQLITE_DONE ? Status::Ok() : file.connection.Failure(code, "write to");
}

Status FindWords(OpenNoteFile& file, std::string_view query, bool foldDiacritics, bool scored,
                 std::vector<WordHit>& hits) {
  if (!Fts5Available()) return NoFts5(file);
  const char* table = nullptr;
  Status status = TableToSearch(file, table);
  if (!status.ok()) return status;
  const std::string bare = Bare(table);
  Statement& find = file.words.find[table == kTableName ? 0 : 1][scored ? 1 : 0];
  if (find.get() == nullptr) {
    find.Define(file.connection, "SELECT rowid, " + (scored ? "bm25(" + bare + ")" : "0") +
                                     " FROM " + table + " WHERE " + bare + " MATCH ?1");
  }
  const std::string filtered = InColumn(query, foldDiacritics);
  StatementUse use(find);
  use.BindBlob(1, filtered.data(), filtered.size());
  for (;;) {
    const int code = use.Step();
    if (code == SQLITE_DONE) return Status::Ok();
    if (code != SQLITE_ROW) return file.connection.Failure(code, "search the words of");
    const std::int64_t key = use.Integer(0);
    if (key <= 0 || key > 0xFFFFFFFF) continue;
    hits.push_back({static_cast<std::uint32_t>(key), sqlite3_column_double(find.get(), 1)});
  }
}

Status MatchesOfNotes(OpenNoteFile& file, std::string_view query, bool foldDiacritics,
                      const std::vector<std::uint32_t>& keys, bool everyMatch,
                      const IndexFile::WordMatchVisit& visit) {
  if (keys.empty() && !everyMatch) return Status::Ok();
  if (!Fts5Available()) return NoFts5(file);
  Status status = DefineWordMatches(file);
  const char* table = nullptr;
  if (status.ok()) status = TableToSearch(file, table);
  if (!status.ok()) return status;
  const std::string bare = Bare(table);
  // The query's matches drive the statement, one pass over them: the keys are tested on each
  // (the unary + keeps FTS5 from being asked for each key, which would run the query once per
  // key), and only the notes among them are read and folded again for their offsets.
  Statement& matches =
      file.words.matches[table == kTableName ? 0 : 1][foldDiacritics ? 1 : 0][everyMatch ? 1 : 0];
  if (matches.get() == nullptr) {
    matches.Define(
        file.connection,
        "SELECT n.key, n.data, vx_word_matches(" + bare + ", n.data, " +
            (foldDiacritics ? "1" : "0") + ") FROM " + table +
            " JOIN note_records n ON n.key = " + bare + ".rowid WHERE " + bare + " MATCH ?1" +
            (everyMatch ? std::string()
                        : " AND +" + bare + ".rowid IN (SELECT value FROM json_each(?2))"));
  }
  std::string list;
  if (!everyMatch) {
    list = "[";
    for (const std::uint32_t key : keys) list += (list.size() > 1 ? "," : "") + std::to_string(key);
    list += "]";
  }
  const std::string filtered = InColumn(query, foldDiacritics);
  StatementUse use(matches);
  use.BindBlob(1, filtered.data(), filtered.size());
  if (!everyMatch) {
    sqlite3_bind_text(matches.get(), 2, list.c_str(), static_cast<int>(list.size()), SQLITE_STATIC);
  }
  std::vector<std::uint32_t> spans;
  for (;;) {
    const int code = use.Step();
    if (code == SQLITE_DONE) return Status::Ok();
    if (code != SQLITE_ROW) return file.connection.Failure(code, "search the words of");
    const std::string_view pairs = use.Blob(2);
    spans.resize(pairs.size() / 4);
    if (!spans.empty()) std::memcpy(spans.data(), pairs.data(), spans.size() * 4);
    visit(static_cast<std::uint32_t>(use.Integer(0)), NoteTextOfRecord(use.Blob(1)), spans);
  }
}

bool IndexFile::wordIndexBehind() const noexcept {
  return db->open != nullptr && Fts5Available() && !db->open->words.current;
}

bool IndexFile::hasWordIndex() const noexcept {
  return db->open != nullptr && db->open->words.present;
}

int IndexFile::buildWordIndex() noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (d.transaction != Database::Transaction::kWrite) {
      return d.Fail(kIndexFailed,
                    "cannot index the words of " + d.path + ": no write transaction is open");
    }
    Status built = BuildWordIndex(*d.open);
    return built.ok() ? d.Succeed() : d.Fail(kIndexFailed, std::move(built));
  });
}

int IndexFile::findWords(std::string_view query, bool foldDiacritics, bool scored,
                         std::vector<WordHit>& hits) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    Status found = FindWords(*d.open, query, foldDiacritics, scored, hits);
    return found.ok() ? d.Succeed() : d.Fail(kIndexFailed, std::move(found));
  });
}

int IndexFile::wordMatches(std::string_view query, bool foldDiacritics,
                           const std::vector<std::uint32_t>& keys, bool everyMatch,
                           const WordMatchVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    Status read = MatchesOfNotes(*d.open, query, foldDiacritics, keys, everyMatch, visit);
    return read.ok() ? d.Succeed() : d.Fail(kIndexFailed, std::move(read));
  });
}

}  // namespace vellix
