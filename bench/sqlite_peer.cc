/*
 * Writes the notes of each set into a SQLite file of its own and answers passage, search, mark and
 * LIKE questions from these files. The constructor writes and closes a file before opening it for
 * reading and preparing its statements. A question then goes file by file: take the statement that
 * the current plan selects, bind, step, reset, end the transaction. The plans are shared state:
 * Choose overwrites them and Query reads them at each question, so Choose must run first on a
 * question of the same kind.
 */
#include "sqlite_peer.h"

#include <map>

namespace vellix::bench {
namespace {

// Writes the notes of file `file` of the sets into a new peer file, in one transaction; the index
// is made after the rows, as a bulk load is done.
void WritePeerFile(const std::string& path, int file, int notesPerFile) {
  // The path must not hold a peer file yet, as CREATE TABLE fails on a table that exists.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Fail("cannot create " + path);
  }
  const auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
  };
  const auto prepare = [&](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      Fail(sqlite3_errmsg(db));
    }
    return statement;
  };
  // With a rollback journal the finished database is one file, with no write-ahead log beside it.
  exec("PRAGMA journal_mode=DELETE");
  exec("BEGIN");
  exec(
      "CREATE TABLE notes (id INTEGER PRIMARY KEY, first INTEGER NOT NULL, "
      "last INTEGER NOT NULL, text TEXT NOT NULL)");
  // An R*Tree of this kind keeps coordinates as 32-bit floats, exact for whole numbers up to
  // 16,777,216. Verse indexes end near 31,103, so its comparisons need no recheck against notes.
  exec("CREATE VIRTUAL TABLE notes_rtree USING rtree(id, first, last)");
  sqlite3_stmt* note = prepare("INSERT INTO notes (id, first, last, text) VALUES (?1, ?2, ?3, ?4)");
  sqlite3_stmt* box = prepare("INSERT INTO notes_rtree (id, first, last) VALUES (?1, ?2, ?3)");
  // One id goes to both tables, since the R*Tree's hits find their texts by it.
  std::int64_t id = 0;
  for (const SetNote& set : SetNotesOf(file, notesPerFile)) {
    ++id;
    for (sqlite3_stmt* statement : {note, box}) {
      sqlite3_bind_int64(statement, 1, id);
      sqlite3_bind_int(statement, 2, set.first);
      sqlite3_bind_int(statement, 3, set.last);
    }
    // SQLITE_STATIC makes no copy: the text must stay in place until the step below, which it does
    // while the loop holds its note.
    sqlite3_bind_text(note, 4, set.text.data(), static_cast<int>(set.text.size()), SQLITE_STATIC);
    for (sqlite3_stmt* statement : {note, box}) {
      if (sqlite3_step(statement) != SQLITE_DONE) Fail(sqlite3_errmsg(db));
      // A statement must be reset before the next note can be bound to it.
      sqlite3_reset(statement);
    }
  }
  // sqlite3_close refuses a connection that still has unfinalized statements.
  sqlite3_finalize(note);
  sqlite3_finalize(box);
  exec("CREATE INDEX notes_by_last ON notes (last, first)");
  exec("COMMIT");
  // Runs last, so that the statistics cover all the rows and the index.
  exec("ANALYZE");
  sqlite3_close(db);
}

}  // namespace

SqlitePeer::PeerFile::PeerFile(const std::string& path) : bare(path) {
  // Both ends are inclusive: a note on 10..20 overlaps the passage 15..16, as 20 >= 15 and 10 <=
  // 16, while a note on 10..14 fails the first test.
  constexpr const char* kOverlapping = " WHERE last >= ?1 AND first <= ?2";
  const std::string scan = std::string(" FROM notes NOT INDEXED") + kOverlapping;
  for (const bool withTexts : {false, true}) {
    const std::string columns = withTexts ? "SELECT first, last, text" : "SELECT first, last";
    auto& statements = withTexts ? texts : keys;
    statements[0][0] = bare.Prepare((columns + " FROM notes" + kOverlapping).c_str());
    statements[1][0] = bare.Prepare(
        withTexts ? "SELECT n.first, n.last, n.text FROM notes_rtree AS r JOIN notes AS n ON "
                    "n.id = r.id WHERE r.last >= ?1 AND r.first <= ?2"
                  : "SELECT first, last FROM notes_rtree WHERE last >= ?1 AND first <= ?2");
    statements[0][1] = bare.Prepare((columns + scan).c_str());
    // Without its tree the second form is the same scan, so both share one statement; each
    // question must leave it reset for the next.
    statements[1][1] = statements[0][1];
  }
}

sqlite3_stmt* SqlitePeer::Query(PeerFile& file, PeerForm form, bool withTexts) const {
  const auto f = static_cast<std::size_t>(form);
  return (withTexts ? file.texts : file.keys)[f][static_cast<std::size_t>(plans[f])];
}

void SqlitePeer::Choose(const std::function<void(PeerForm)>& ask) {
  for (const PeerForm form : {PeerForm::kBTree, PeerForm::kRTree}) {
    PeerPlan& plan = plans[static_cast<std::size_t>(form)];
    std::array<Nanos, 2> taken{};
    for (const PeerPlan tried : {PeerPlan::kStructure, PeerPlan::kScan}) {
      // Set before asking, because the question reaches its statement through plans.
      plan = tried;
      ask(form);
      const auto begin = Clock::now();
      ask(form);
      taken[static_cast<std::size_t>(tried)] = Clock::now() - begin;
    }
    // A tie keeps the structure.
    plan = taken[1] < taken[0] ? PeerPlan::kScan : PeerPlan::kStructure;
  }
}

SqlitePeer::SqlitePeer(const NoteSets& sets) : codes(sets.Codes()) {
  const std::string folder = BenchFolder("peer" + std::to_string(sets.NotesPerFile()));
  for (int f = 0; f < kSetFiles; ++f) {
    const std::string path = folder + "/" + sets.Names()[f] + ".sqlite";
    WritePeerFile(path, f, sets.NotesPerFile());
    files.push_back(std::make_unique<PeerFile>(path));
  }
}

std::size_t SqlitePeer::CountLike(const std::string& pattern) {
  std::size_t found = 0;
  for (const std::unique_ptr<PeerFile>& file : files) {
    if (file->like == nullptr) {
      // The spaces around the text let a pattern such as "% light %" find a whole word at the very
      // start or end of it.
      file->like =
          file->bare.Prepare("SELECT count(*) FROM notes WHERE ' ' || text || ' ' LIKE ?1");
    }
    file->bare.Begin();
    sqlite3_bind_text(file->like, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(file->like) == SQLITE_ROW) {
      found += static_cast<std::size_t>(sqlite3_column_int64(file->like, 0));
    }
    // The count's row leaves the statement active, so it is reset before the transaction ends;
    // otherwise its read would stay open.
    sqlite3_reset(file->like);
    file->bare.Commit();
  }
  return found;
}

std::size_t SqlitePeer::NotesOfPassage(PeerForm form, VerseIndex first, VerseIndex last,
                                       bool withTexts, PassageAnswer& answer,
                                       TextMatcher* matcher) {
  answer.Begin(withTexts);
  // A matcher needs the texts even where the answer is built without them.
  const bool readTexts = withTexts || matcher != nullptr;
  for (std::size_t f = 0; f < files.size(); ++f) {
    PeerFile& file = *files[f];
    sqlite3_stmt* query = Query(file, form, readTexts);
    // The file's position stands for its set, and codes follows the order of the sets too.
    const auto at = static_cast<std::uint32_t>(f);
    file.bare.Begin();
    sqlite3_bind_int(query, 1, first);
    sqlite3_bind_int(query, 2, last);
    while (sqlite3_step(query) == SQLITE_ROW) {
      const NoteKey key = NoteKeyOf(static_cast<VerseIndex>(sqlite3_column_int(query, 0)),
                                    static_cast<VerseIndex>(sqlite3_column_int(query, 1)));
      std::string_view text;
      if (readTexts) {
        // Braces evaluate left to right, so the length is taken after the text is fetched as
        // UTF-8. The view is SQLite's memory, valid until the next step or reset.
        text = {reinterpret_cast<const char*>(sqlite3_column_text(query, 2)),
                static_cast<std::size_t>(sqlite3_column_bytes(query, 2))};
      }
      if (matcher == nullptr) {
        answer.Add(key, at, text);
      } else if (const std::ptrdiff_t match = matcher->Find(text); match >= 0) {
        answer.AddHit(key, at, static_cast<std::int32_t>(match));
      }
    }
    sqlite3_reset(query);
    file.bare.Commit();
  }
  return answer.Finish(codes);
}

const std::vector<VxVerseMark>& SqlitePeer::MarksOf(PeerForm form, ChapterMarks& marks) {
  marks.Begin();
  for (const auto& file : files) {
    // Asks for keys alone, which the index on (last, first) can answer without visiting the rows.
    sqlite3_stmt* query = Query(*file, form, false);
    file->bare.Begin();
    sqlite3_bind_int(query, 1, marks.First());
    sqlite3_bind_int(query, 2, marks.Last());
    while (sqlite3_step(query) == SQLITE_ROW) {
      marks.Add(static_cast<VerseIndex>(sqlite3_column_int(query, 0)),
                static_cast<VerseIndex>(sqlite3_column_int(query, 1)));
    }
    sqlite3_reset(query);
    file->bare.Commit();
  }
  return marks.Finish();
}

SqlitePeer& PeerOf(int notesPerFile) {
  // Kept by size, so the cost of writing the files falls on the first call, which belongs before
  // any timing. The reference stays valid as other sizes are added.
  static std::map<int, std::unique_ptr<SqlitePeer>> peers;
  auto& made = peers[notesPerFile];
  if (!made) made = std::make_unique<SqlitePeer>(Sets(notesPerFile));
  return *made;
}

}  // namespace vellix::bench
