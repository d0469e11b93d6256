// The floor of two vellix commands on the same note files: a new process that does the work a
// correct answer needs, no less and no more, through bare SQLite connections.
//
//   bare_notes_command notes PASSAGE   the lines of vellix notes PASSAGE (a passage the library's
//                                      parser reads; vellix reads more spellings first)
//   bare_notes_command search WORD     the lines of vellix search WORD (one plain word)
//
// It links SQLite and the library's static layers below the note files alone: the configuration
// text (vx_config_text), to read the list of note files as the library reads it, and the
// references (vx_reftext, vx_scripture), to read the passage, name the notes' passages and fold
// the word; it cuts its lines with vellix's own line cut (cli/text). No libvellixdb. The
// configuration is $XDG_CONFIG_HOME/vellix/vellix.ini (~/.config without it); each file of its
// list is opened as the library opens its own (the flags and the two pragmas of
// indexlib/sqlite_connection.cc) and read in one read transaction: its code from the summary
// record, then the statements that answer, each reading what it needs through an index. What is
// read goes into one sorted list, printed with one write.
//
// notes: per file, the notes whose key range ends inside the passage (the key range of
// note_records), the range entries under its last verse in range_table and under verse 1 of that
// chapter in whole_chapter_table whose notes reach beyond it, and the notes on that chapter and on
// its book, each by its key; then each note's dates from its history, as the library's passage
// call answers them (the plain listing does not print them; vellix notes --long does). Notes
// across books whose range entries an earlier version left out are not looked for: the library
// mends those entries when it registers such a file, and the files here have none.
// search: per file, the bare FTS5 query of the word on note_words, each hit's record read by its
// key in the same statement; the first match of the word in each hit's text found in the text
// folded as the index folds it, for the line around it.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/configuration_entries.h"
#include "platform/profile_text.h"
#include "platform/whole_file.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "scripture/text_fold.h"
#include "scripture/versification.h"
#include "text/match_line.h"
#include "text/terminal_text.h"

namespace {

using vellix::NoteKey;
using vellix::VerseIndex;

// The preview of vellix notes off a terminal: the first line, at most this many bytes of it.
constexpr std::size_t kPreviewBytes = 60;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bare_notes_command: %s\n", why.c_str());
  std::exit(3);
}

// The text of a stored record, up to its first zero byte.
std::string_view TextOf(sqlite3_stmt* statement, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
  if (data == nullptr) return {};
  return {data, ::strnlen(data, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))};
}

std::string_view BlobOf(sqlite3_stmt* statement, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return {data,
          data == nullptr ? 0 : static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The fingerprint the history keeps of the record a change left (64-bit FNV-1a).
std::uint64_t Fingerprint(std::string_view stored) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : stored) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// One note file, opened as the library opens its own, in one read transaction while it lives.
class NoteFile {
 public:
  explicit NoteFile(const std::string& path) : path(path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) Failed();
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    Exec("BEGIN");
    sqlite3_stmt* summary = Prepare("SELECT data FROM note_records WHERE key = 0");
    // "^^~CODE~...": the code lies between the first two "~".
    if (Row(summary)) {
      const std::string_view text = TextOf(summary, 0);
      const std::size_t open = text.find('~');
      const std::size_t close = open == text.npos ? text.npos : text.find('~', open + 1);
      if (close != text.npos && close - open - 1 <= 4)
        code = text.substr(open + 1, close - open - 1);
    }
  }
  ~NoteFile() {
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Failed();
    sqlite3_close(db);
  }
  NoteFile(const NoteFile&) = delete;
  NoteFile& operator=(const NoteFile&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) Failed();
    statements.push_back(statement);
    return statement;
  }
  // Steps a statement to its next row; false at its end.
  bool Row(sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE) Failed();
    return code == SQLITE_ROW;
  }

  std::string code;

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Failed();
  }
  [[noreturn]] void Failed() { Fail(path + ": " + (db ? sqlite3_errmsg(db) : "cannot open")); }

  std::string path;
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;
};

// A line of the answer and its place in the order the command prints.
struct Line {
  std::uint64_t order;
  std::string text;
  // A note's dates, which the library's record of it carries (0: its history does not tell).
  std::int64_t made = 0;
  std::int64_t changed = 0;
};

// vellix notes: by first verse, the wider passage first, then the order of the files.
std::uint64_t PassageOrder(NoteKey key, std::size_t file) {
  return std::uint64_t{key.First()} << 40 | std::uint64_t{0xFFFFu - key.Last()} << 24 | file;
}
// vellix search: Bible order, by first verse, last verse, then the order of the files.
std::uint64_t BibleOrder(NoteKey key, std::size_t file) {
  return std::uint64_t{key.First()} << 40 | std::uint64_t{key.Last()} << 24 | file;
}

// The first line of a note, at most kPreviewBytes bytes of it (never cut inside a UTF-8
// sequence), with "..." when anything is left off.
std::string Preview(std::string_view text) {
  const std::size_t lineEnd = text.find('\n');
  bool more = lineEnd != text.npos;
  text = text.substr(0, lineEnd);
  if (text.size() > kPreviewBytes) {
    std::size_t cut = kPreviewBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
    more = true;
  }
  return std::string(text) + (more ? "..." : "");
}

// The made and changed times of a note whose stored record is `stored`, as the library's passage
// call reads them: its history newest first, as far back as its last delete.
void ReadDates(NoteFile& file, sqlite3_stmt* history, NoteKey key, std::string_view stored,
               std::int64_t& made, std::int64_t& changed) {
  made = changed = 0;
  constexpr int kDeleted = 3;
  constexpr int kReplaced = 2;
  sqlite3_bind_int64(history, 1, key);
  bool seen = false;
  bool earliestMade = false;
  std::int64_t earliest = 0;
  while (file.Row(history)) {
    const std::int64_t time = sqlite3_column_int64(history, 0);
    const int kind = sqlite3_column_int(history, 1);
    if (!seen) {
      seen = true;
      const bool left = sqlite3_column_type(history, 3) != SQLITE_NULL;
      if (left &&
          static_cast<std::uint64_t>(sqlite3_column_int64(history, 3)) == Fingerprint(stored)) {
        changed = time;
      }
    }
    if (kind == kDeleted) break;
    earliest = time;
    earliestMade = sqlite3_column_int(history, 2) != 0 && kind != kReplaced;
  }
  sqlite3_reset(history);
  if (earliestMade) made = earliest;
}

// The notes of the files that overlap the passage.
std::vector<Line> NotesOf(VerseIndex first, VerseIndex last,
                          const std::vector<std::string>& paths) {
  const vellix::Versification& v = vellix::TheVersification();
  const vellix::BookNumber book = v.BookOf(last);
  const vellix::ChapterNumber chapter = v.ChapterOf(last, book);
  const VerseIndex chapterStart = v.VerseIndexOf(book, chapter, 1);
  const VerseIndex chapterEnd = v.LastVerseOfChapter(book, chapter);
  const NoteKey chapterKey = vellix::NoteKeyOf(chapterStart, chapterEnd);
  const NoteKey bookKey = vellix::NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  std::vector<Line> lines;
  std::vector<NoteKey> beyond;
  for (std::size_t f = 0; f < paths.size(); ++f) {
    NoteFile file(paths[f]);
    sqlite3_stmt* ending =
        file.Prepare("SELECT key, data FROM note_records WHERE key BETWEEN ?1 AND ?2");
    sqlite3_stmt* record = file.Prepare("SELECT data FROM note_records WHERE key = ?1");
    sqlite3_stmt* ranges = file.Prepare("SELECT data FROM range_table WHERE key = ?1");
    sqlite3_stmt* chapters = file.Prepare("SELECT data FROM whole_chapter_table WHERE key = ?1");
    sqlite3_stmt* history = file.Prepare(
        "SELECT time, kind, data IS NULL, left_fingerprint FROM note_history WHERE key = ?1 "
        "ORDER BY id DESC");
    const auto keep = [&](NoteKey key, sqlite3_stmt* row, int column) {
      Line& line = lines.emplace_back();
      line.order = PassageOrder(key, f);
      line.text = file.code + ' ' + vellix::FullReference(key) + ": " +
                  vellix::cli::PrintableText(Preview(TextOf(row, column))) + '\n';
      ReadDates(file, history, key, BlobOf(row, column), line.made, line.changed);
    };
    sqlite3_bind_int64(ending, 1, std::int64_t{first} << 16);
    sqlite3_bind_int64(ending, 2, std::int64_t{last} << 16 | 0xFFFF);
    while (file.Row(ending)) {
      const auto key = static_cast<NoteKey>(sqlite3_column_int64(ending, 0));
      if (vellix::NamesPassage(key)) keep(key, ending, 1);
    }
    // The notes that cover the last verse and end after it: an entry stands under the verse, or
    // under verse 1 of its chapter for a note that covers the whole chapter.
    beyond.clear();
    for (const auto& [entries, at, from, to] :
         {std::tuple{ranges, last, last, last},
          std::tuple{chapters, chapterStart, chapterStart, chapterEnd}}) {
      sqlite3_bind_int64(entries, 1, at);
      while (file.Row(entries)) {
        const std::string_view data = BlobOf(entries, 0);
        if (data.size() != 4) continue;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        const NoteKey key =
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
        if (key.Last() > last && vellix::NamesPassage(key) && key.First() <= from &&
            key.Last() >= to) {
          beyond.push_back(key);
        }
      }
      sqlite3_reset(entries);
    }
    if (chapterKey.Last() > last) beyond.push_back(chapterKey);
    if (bookKey != chapterKey && bookKey.Last() > last) beyond.push_back(bookKey);
    std::sort(beyond.begin(), beyond.end());
    beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
    for (const NoteKey key : beyond) {
      sqlite3_bind_int64(record, 1, key);
      if (file.Row(record)) keep(key, record, 0);
      sqlite3_reset(record);
    }
  }
  return lines;
}

// The code point of valid UTF-8 at text[at].
char32_t CodePointAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return lead;
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t c = lead & (0x3F >> (length - 1));
  for (int i = 1; i < length && at + i < text.size(); ++i) {
    c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return c;
}

// The bytes of text where its first match of the folded word begins and ends; false when none
// does.
bool FirstMatch(std::string_view text, const std::string& word, vellix::FoldedText& folded,
                std::size_t& begin, std::size_t& end) {
  vellix::WordTextOf(text, false, folded, true);
  const std::string_view words = folded.text;
  for (std::size_t at = words.find(word); at != words.npos; at = words.find(word, at + 1)) {
    // The character before the match starts at the last byte before it that continues none.
    std::size_t before = at == 0 ? 0 : at - 1;
    while (before > 0 && (static_cast<unsigned char>(words[before]) & 0xC0) == 0x80) --before;
    const std::size_t after = at + word.size();
    if ((at == 0 || !vellix::IsWordCharacter(CodePointAt(words, before))) &&
        (after == words.size() || !vellix::IsWordCharacter(CodePointAt(words, after)))) {
      begin = folded.sourceStart[at];
      end = folded.sourceEnd[after - 1];
      return true;
    }
  }
  return false;
}

// The notes of the files that hold the word, each with the line around its first match.
std::vector<Line> HitsOf(const std::string& typed, const std::vector<std::string>& paths) {
  vellix::FoldedText folded;
  vellix::WordTextOf(typed, false, folded, false);
  const std::string word = folded.text;
  std::string query = "{text} : (\"";
  for (const char c : word) query += c == '"' ? std::string("\"\"") : std::string(1, c);
  query += "\")";
  std::vector<Line> lines;
  for (std::size_t f = 0; f < paths.size(); ++f) {
    NoteFile file(paths[f]);
    sqlite3_stmt* hits = file.Prepare(
        "SELECT n.key, n.data FROM note_words JOIN note_records n ON n.key = note_words.rowid "
        "WHERE note_words MATCH ?1");
    sqlite3_bind_text(hits, 1, query.data(), static_cast<int>(query.size()), SQLITE_STATIC);
    while (file.Row(hits)) {
      const auto key = static_cast<NoteKey>(sqlite3_column_int64(hits, 0));
      if (!vellix::NamesPassage(key)) continue;
      const std::string_view text = TextOf(hits, 1);
      std::string line = file.code + ' ' + vellix::FullReference(key) + ':';
      std::size_t begin = 0, end = 0;
      if (FirstMatch(text, word, folded, begin, end)) {
        const vellix::cli::MatchSpan span = vellix::cli::SpanAroundMatch(
            text, begin, end - begin, vellix::cli::kMatchContext, 2 * vellix::cli::kMatchContext);
        line += ' ';
        if (span.cutBefore) line += vellix::cli::kCutMark;
        line += vellix::cli::PrintableText(text.substr(span.begin, span.end - span.begin));
        if (span.cutAfter) line += vellix::cli::kCutMark;
      }
      lines.push_back({BibleOrder(key, f), line + '\n'});
    }
  }
  return lines;
}

// The paths of the note files the configuration lists, in its order.
std::vector<std::string> ListedFiles() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (config != nullptr && *config != '\0') {
    folder = config;
  } else if (home != nullptr) {
    folder = std::string(home) + "/.config";
  } else {
    Fail("neither XDG_CONFIG_HOME nor HOME is set");
  }
  const std::string path = folder + "/vellix/vellix.ini";
  std::string text;
  if (!vellix::ReadWholeFile(path, text).ok()) Fail("cannot read " + path);
  const auto notes = vellix::FindProfileValue(text, vellix::kNotesFolderEntry.section,
                                              vellix::kNotesFolderEntry.key);
  const auto list = vellix::FindProfileValue(text, vellix::kNotesToViewEntry.section,
                                             vellix::kNotesToViewEntry.key);
  if (!notes || !list) Fail(path + " names no note files");
  std::vector<std::string> files;
  for (const std::string_view name : vellix::SplitNoteFileList(*list)) {
    if (!name.empty()) files.push_back(std::string(*notes) + '/' + std::string(name));
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: bare_notes_command notes PASSAGE | search WORD");
  const std::string mode = argv[1];
  const std::vector<std::string> paths = ListedFiles();
  std::vector<Line> lines;
  if (mode == "notes") {
    const vellix::Reference passage(argv[2]);
    if (!passage.Range().IsValid()) Fail(std::string("no passage: ") + argv[2]);
    lines = NotesOf(passage.Range().start.Value(), passage.Range().end.Value(), paths);
  } else if (mode == "search") {
    lines = HitsOf(argv[2], paths);
  } else {
    Fail("no mode " + mode);
  }
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.order < b.order; });
  std::string out;
  for (const Line& line : lines) out += line.text;
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    Fail("cannot write");
  }
  return lines.empty() ? 1 : 0;
}
