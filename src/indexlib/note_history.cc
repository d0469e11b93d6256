// The note history: its table, and the IndexFile operations that keep and read it.
//
// The entries are written by this library's own save and delete (NoteFile::PutNote and
// RemoveNote call keepChange right before the record changes), not by SQL triggers: a trigger
// would run inside every program that writes the file (an earlier release, the sqlite3 shell)
// and could neither tell a restore from a save nor take the time a caller gives; see
// docs/file-format.md.
#include "indexlib/note_history.h"

#include <cstring>
#include <string>

#include "indexlib/index_file.h"
#include "indexlib/index_file_state.h"
#include "indexlib/index_key.h"
#include "indexlib/note_history_statements.h"
#include "indexlib/sqlite_connection.h"

namespace vellix {
namespace {

using Database = IndexFile::Database;

// A file without it is one an earlier release made or last upgraded; the first write transaction
// made on it here adds it (IndexFile::BeginWrite), and an earlier release's writes leave it alone.
// SQLite stores each statement without its IF NOT EXISTS.
constexpr const char* kHistorySchema =
    "CREATE TABLE IF NOT EXISTS note_history (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  key INTEGER NOT NULL,\n"
    "  time INTEGER NOT NULL,\n"
    "  kind INTEGER NOT NULL,\n"
    "  data BLOB,\n"
    "  left_fingerprint INTEGER\n"
    ");"
    "CREATE INDEX IF NOT EXISTS note_history_by_key ON note_history(key, id);"
    "CREATE INDEX IF NOT EXISTS note_history_deletes ON note_history(id) WHERE kind = 3;";

constexpr const char* kColumns = "id, key, time, kind, data, left_fingerprint";

HistoryRow RowOf(const StatementUse& use) {
  HistoryRow row;
  row.id = use.Integer(0);
  row.key = static_cast<std::uint32_t>(use.Integer(1));
  row.time = use.Integer(2);
  row.kind = static_cast<ChangeKind>(use.Integer(3));
  row.hasData = use.Type(4) != SQLITE_NULL;
  row.data = use.Blob(4);
  row.hasLeft = use.Type(5) != SQLITE_NULL;
  row.left = static_cast<std::uint64_t>(use.Integer(5));
  return row;
}

// kIndexOk when the history may be read or written: the file is open, its write transaction (if
// any) whole, and it holds the table; kIndexNotFound, recorded, when it has no table.
int AdmitHistory(Database& d) {
  const int admitted = d.Admit();
  if (admitted != kIndexOk) return admitted;
  if (!d.open->hasHistory) return d.Fail(kIndexNotFound, d.path + " keeps no history yet");
  return kIndexOk;
}

// Steps use through its rows, each handed to visit until it returns false.
int VisitRows(Database& d, StatementUse& use, const IndexFile::HistoryVisit& visit) {
  for (;;) {
    const int code = use.Step();
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) return d.SqliteFailed(code, "read the history of");
    if (!visit(RowOf(use))) break;
  }
  return d.Succeed();
}

}  // namespace

std::uint64_t TextFingerprint(std::string_view stored) noexcept {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : stored) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool HasHistoryTable(const SqliteConnection& connection) noexcept {
  return connection.HasTable("note_history");
}

Status AddHistoryTable(SqliteConnection& connection) {
  return connection.Exec(kHistorySchema, "upgrade");
}

Status NoteHistoryStatements::Prepare(const SqliteConnection& connection) {
  const std::string select = std::string("SELECT ") + kColumns + " FROM note_history ";
  record.Define(connection, "SELECT data FROM note_records WHERE key = ?1");
  keep.Define(connection,
              "INSERT INTO note_history(key, time, kind, data, left_fingerprint) "
              "VALUES(?1, ?2, ?3, ?4, ?5)");
  ofKey.Define(connection, select + "WHERE key = ?1 ORDER BY id DESC");
  // length() of a blob reads its size alone, not its bytes: the dates need only whether an entry
  // holds a text.
  datesOfKey.Define(connection,
                    "SELECT time, kind, length(data), left_fingerprint FROM note_history "
                    "WHERE key = ?1 ORDER BY id");
  datesBetween.Define(connection,
                      "SELECT key, time, kind, length(data), left_fingerprint FROM note_history "
                      "WHERE key BETWEEN ?1 AND ?2 ORDER BY key, id");
  byId.Define(connection, select + "WHERE id = ?1");
  deleted.Define(connection, select +
                                 "AS h WHERE kind = 3 AND id = (SELECT max(id) FROM note_history "
                                 "WHERE key = h.key) AND NOT EXISTS (SELECT 1 FROM note_records "
                                 "WHERE key = h.key) ORDER BY id DESC");
  forgetOlder.Define(connection, "DELETE FROM note_history WHERE time < ?1");
  forgetBeyond.Define(connection,
                      "DELETE FROM note_history WHERE id IN (SELECT id FROM (SELECT id, "
                      "row_number() OVER (PARTITION BY key ORDER BY id DESC) AS n "
                      "FROM note_history) WHERE n > ?1)");
  return Status::Ok();
}

Status AddHistoryInTransaction(OpenNoteFile& file) {
  if (file.hasHistory) return Status::Ok();
  Status added = AddHistoryTable(file.connection);
  if (!added.ok()) return added;
  file.hasHistory = true;
  file.addedHistoryInTransaction = true;
  return Status::Ok();
}

void ForgetHistoryOfTransaction(OpenNoteFile& file) noexcept {
  if (!file.addedHistoryInTransaction) return;
  file.addedHistoryInTransaction = false;
  file.hasHistory = false;
}

int IndexFile::keepChange(const void* key, const void* data, std::uint32_t length,
                          const ChangeStamp& stamp, bool& existed, bool& changed) noexcept {
  Database& d = *db;
  existed = changed = false;
  return Guarded(d, [&] {
    const int admitted = d.Admit();
    if (admitted != kIndexOk) return admitted;
    if (key == nullptr)
      return d.Fail(kIndexBadArgument, "cannot change a note of " + d.path + ": no key");
    const std::int64_t keyValue = NoteKeyValue(key);
    NoteHistoryStatements& s = d.open->history;
    StatementUse read(s.record);
    read.BindInteger(1, keyValue);
    const int found = read.Step();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return d.SqliteFailed(found, "read");
    existed = found == SQLITE_ROW;
    const std::string_view old = existed ? read.Blob(0) : std::string_view();
    const std::string_view now(static_cast<const char*>(data), data == nullptr ? 0 : length);
    changed = data == nullptr ? existed : !existed || old != now;
    if (!changed || !d.open->hasHistory) return d.Succeed();
    // A note made before this change, elsewhere: its making first, with nothing known of the
    // record it left, then this change as a replace of a text that is not known either.
    const bool madeBefore = data != nullptr && !existed && !stamp.restoring && stamp.madeTime > 0 &&
                            stamp.madeTime < stamp.time;
    if (madeBefore) {
      StatementUse made(s.keep);
      made.BindInteger(1, keyValue);
      made.BindInteger(2, stamp.madeTime);
      made.BindInteger(3, static_cast<int>(ChangeKind::kMade));
      made.BindNull(4);
      made.BindNull(5);
      if (const int code = made.Step(); code != SQLITE_DONE) {
        return d.SqliteFailed(code, "keep the history of");
      }
    }
    const ChangeKind kind = data == nullptr         ? ChangeKind::kDeleted
                            : stamp.restoring       ? ChangeKind::kRestored
                            : existed || madeBefore ? ChangeKind::kReplaced
                                                    : ChangeKind::kMade;
    StatementUse keep(s.keep);
    keep.BindInteger(1, keyValue);
    keep.BindInteger(2, stamp.time);
    keep.BindInteger(3, static_cast<int>(kind));
    keep.BindNull(4);
    keep.BindNull(5);
    int code = existed ? keep.BindBlob(4, old.data(), old.size()) : SQLITE_OK;
    if (data != nullptr) keep.BindInteger(5, static_cast<std::int64_t>(TextFingerprint(now)));
    if (code == SQLITE_OK) code = keep.Step();
    if (code != SQLITE_DONE) return d.SqliteFailed(code, "keep the history of");
    return d.Succeed();
  });
}

int IndexFile::history(std::uint32_t key, const HistoryVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted != kIndexOk) return admitted;
    StatementUse use(d.open->history.ofKey);
    use.BindInteger(1, key);
    return VisitRows(d, use, visit);
  });
}

int IndexFile::historyEntry(std::int64_t id, const HistoryVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted != kIndexOk) return admitted;
    StatementUse use(d.open->history.byId);
    use.BindInteger(1, id);
    bool seen = false;
    const int read = VisitRows(d, use, [&](const HistoryRow& row) {
      seen = true;
      return visit(row);
    });
    if (read != kIndexOk) return read;
    return seen ? read
                : d.Fail(kIndexNotFound,
                         "no entry " + std::to_string(id) + " in the history of " + d.path);
  });
}

int IndexFile::deletedNotes(const HistoryVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted != kIndexOk) return admitted;
    StatementUse use(d.open->history.deleted);
    return VisitRows(d, use, visit);
  });
}

namespace {

// What the dates of a note need from its entries, given oldest first: the made time (of the first
// entry after its last delete, when that change replaced nothing and is no "replaced" entry: an
// import's, whose "made" entry was forgotten), and the latest entry, which dates the change only
// when it left the text the note holds.
class DatesOfEntries {
 public:
  // The entry in the columns time, kind, length(data), left_fingerprint from `first` on.
  void Add(const StatementUse& use, int first) {
    const std::int64_t time = use.Integer(first);
    const auto kind = static_cast<ChangeKind>(use.Integer(first + 1));
    latestLeft = use.Type(first + 3) != SQLITE_NULL;
    latestFingerprint = static_cast<std::uint64_t>(use.Integer(first + 3));
    latestTime = time;
    if (kind == ChangeKind::kDeleted) {
      afterDelete = false;
      return;
    }
    if (afterDelete) return;
    afterDelete = true;
    made = use.Type(first + 2) == SQLITE_NULL && kind != ChangeKind::kReplaced ? time : 0;
  }
  std::int64_t Made() const noexcept { return afterDelete ? made : 0; }
  // The changed time, given the fingerprint of the record the note holds (null: none).
  std::int64_t Changed(const std::uint64_t* recordFingerprint) const noexcept {
    return latestLeft && recordFingerprint != nullptr && *recordFingerprint == latestFingerprint
               ? latestTime
               : 0;
  }
  bool NeedsRecord() const noexcept { return latestLeft; }
  // The changed time given the record the note holds, read in `column` of use (none: `held`
  // false).
  std::int64_t ChangedFrom(const StatementUse& use, int column, bool held) const {
    if (!held || use.Type(column) == SQLITE_NULL) return 0;
    const std::uint64_t fingerprint = TextFingerprint(use.Blob(column));
    return Changed(&fingerprint);
  }

 private:
  bool afterDelete = false;
  std::int64_t made = 0;
  bool latestLeft = false;
  std::uint64_t latestFingerprint = 0;
  std::int64_t latestTime = 0;
};

}  // namespace

int IndexFile::noteDatesBetween(std::uint32_t first, std::uint32_t last,
                                const RecordFingerprintOf& fingerprintOf,
                                const NoteDatesVisit& visit) noexcept {
  Database& d = *db;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted != kIndexOk) return admitted;
    NoteHistoryStatements& s = d.open->history;
    // The records of the same keys, in key order beside the entries, stepped only when a note
    // needs its record and the caller has not read it: a record is read only to be fingerprinted.
    StatementUse records(d.open->statements.recordsBetween);
    records.BindInteger(1, first);
    records.BindInteger(2, last);
    int recordCode = SQLITE_OK;  // not stepped yet
    const auto recordOf = [&](std::int64_t key) {
      if (recordCode == SQLITE_OK) recordCode = records.Step();
      while (recordCode == SQLITE_ROW && records.Integer(0) < key) recordCode = records.Step();
      return recordCode == SQLITE_ROW && records.Integer(0) == key;
    };
    StatementUse use(s.datesBetween);
    use.BindInteger(1, first);
    use.BindInteger(2, last);
    std::int64_t key = -1;
    DatesOfEntries dates;
    const auto give = [&] {
      const auto stored = static_cast<std::uint32_t>(key);
      std::int64_t changed = 0;
      if (dates.NeedsRecord()) {
        const std::uint64_t* read = fingerprintOf(stored);
        changed =
            read != nullptr ? dates.Changed(read) : dates.ChangedFrom(records, 1, recordOf(key));
      }
      visit(stored, dates.Made(), changed);
    };
    for (;;) {
      const int code = use.Step();
      if (code != SQLITE_ROW && code != SQLITE_DONE) return d.SqliteFailed(code, "read");
      if (code == SQLITE_DONE || use.Integer(0) != key) {
        if (key >= 0) give();
        if (code == SQLITE_DONE) break;
        key = use.Integer(0);
        dates = DatesOfEntries();
      }
      dates.Add(use, 1);
    }
    if (recordCode != SQLITE_OK && recordCode != SQLITE_ROW && recordCode != SQLITE_DONE) {
      return d.SqliteFailed(recordCode, "read");
    }
    return d.Succeed();
  });
}

int IndexFile::noteDates(std::uint32_t key, const std::uint64_t* recordFingerprint,
                         std::int64_t& made, std::int64_t& changed) noexcept {
  Database& d = *db;
  made = changed = 0;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted != kIndexOk) return admitted;
    NoteHistoryStatements& s = d.open->history;
    // The note's entries, then its record: two plain statements that every file prepares cheaply
    // (a join and a subquery cost a passage call more to prepare in each file than to run).
    DatesOfEntries dates;
    {
      StatementUse use(s.datesOfKey);
      use.BindInteger(1, key);
      for (;;) {
        const int code = use.Step();
        if (code == SQLITE_DONE) break;
        if (code != SQLITE_ROW) return d.SqliteFailed(code, "read");
        dates.Add(use, 0);
      }
    }
    made = dates.Made();
    if (!dates.NeedsRecord()) return d.Succeed();
    // A caller that has just read the record in this transaction gives its fingerprint.
    if (recordFingerprint != nullptr) {
      changed = dates.Changed(recordFingerprint);
      return d.Succeed();
    }
    StatementUse use(s.record);
    use.BindInteger(1, key);
    const int code = use.Step();
    if (code != SQLITE_ROW && code != SQLITE_DONE) return d.SqliteFailed(code, "read");
    changed = dates.ChangedFrom(use, 0, code == SQLITE_ROW);
    return d.Succeed();
  });
}

int IndexFile::forgetHistory(std::int64_t before, std::uint32_t keep,
                             std::int64_t& forgotten) noexcept {
  Database& d = *db;
  forgotten = 0;
  return Guarded(d, [&] {
    const int admitted = AdmitHistory(d);
    if (admitted == kIndexNotFound) return d.Succeed();  // nothing kept, nothing to forget
    if (admitted != kIndexOk) return admitted;
    NoteHistoryStatements& s = d.open->history;
    if (before > 0) {
      StatementUse use(s.forgetOlder);
      use.BindInteger(1, before);
      if (const int code = use.Step(); code != SQLITE_DONE) return d.SqliteFailed(code, "forget");
      forgotten += sqlite3_changes(d.open->connection.get());
    }
    if (keep > 0) {
      StatementUse use(s.forgetBeyond);
      use.BindInteger(1, keep);
      if (const int code = use.Step(); code != SQLITE_DONE) return d.SqliteFailed(code, "forget");
      forgotten += sqlite3_changes(d.open->connection.get());
    }
    return d.Succeed();
  });
}

bool IndexFile::keepsHistory() const noexcept {
  return db->open != nullptr && db->open->hasHistory;
}

}  // namespace vellix
