// The SQL of every operation on a note file.
#include "indexlib/index_statements.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "indexlib/sqlite_connection.h"

namespace vellix {
namespace {

using StatementList = std::initializer_list<std::pair<std::string, Statement*>>;

// Defines the statements, each prepared at its first use.
Status DefineAll(const SqliteConnection& connection, StatementList statements) {
  for (const auto& [sql, statement] : statements) statement->Define(connection, sql);
  return Status::Ok();
}

// Entries another program may have written that no caller can have meant: a range key outside the
// 2 bytes of a verse, a record reference outside 32 bits, range data not of the 4 bytes of a note
// key, a note key outside 32 bits. Lookups pass over them (a key cut to its low bytes would read as
// another verse's entry and list a note twice; a reference cut to 32 bits would lead a walk back to
// the entry it has read); see docs/file-format.md.
//
// Every condition a walk steps with is written so that SQLite seeks with it: the position as the
// lower bound (`key > ?1`, `(key, ref) > (?1, ?2)`) and the width as an upper bound alone. A second
// lower bound (`key BETWEEN 0 AND ...` beside `key > ?1`) makes the planner seek from the constant
// one and read every entry before the position at each step. The other tests of soundness are
// tests of the row reached.
constexpr const char* kLargestVerseKey = "65535";
constexpr const char* kLargestNoteKey = "4294967295";
constexpr const char* kSoundRangeRow = "ref BETWEEN 0 AND 4294967295 AND length(data) = 4";
// Two statements find them, each through one index (the primary key, the index by reference): an
// OR of all four terms is planned as a scan of the whole table.
constexpr const char* kUnsoundRangeKey = "(key < 0 OR key > 65535)";
constexpr const char* kUnsoundRangeRef = "(ref < 0 OR ref > 4294967295)";

// Both range tables have one layout; table is the name of one of them.
Status PrepareRangeTable(const SqliteConnection& connection, const std::string& table,
                         IndexTableStatements& s) {
  const std::string select = "SELECT key, ref, data FROM " + table + " WHERE ";
  const std::string sound = std::string(" AND ") + kSoundRangeRow;
  const std::string belowTop = std::string(" AND key <= ") + kLargestVerseKey;
  return DefineAll(
      connection,
      {{select + "key = ?1" + sound + " ORDER BY ref LIMIT 1", &s.find},
       {select + "key >= 0" + belowTop + sound + " ORDER BY key, ref LIMIT 1", &s.first},
       {select + "(key, ref) > (?1, ?2)" + belowTop + sound + " ORDER BY key, ref LIMIT 1",
        &s.after},
       {"INSERT INTO " + table + "(key, ref, data) VALUES(?1, ?2, ?3)", &s.store},
       {"DELETE FROM " + table + " WHERE " + kUnsoundRangeKey + " AND data = (SELECT data FROM " +
            table + " WHERE key = ?1 AND ref = ?2)",
        &s.removeStrayKeys},
       {"DELETE FROM " + table + " WHERE " + kUnsoundRangeRef + " AND data = (SELECT data FROM " +
            table + " WHERE key = ?1 AND ref = ?2)",
        &s.removeStrayRefs},
       {"DELETE FROM " + table + " WHERE key = ?1 AND ref = ?2", &s.remove},
       // vx_note_key is NULL for anything but 4 bytes of blob, so no row of other data passes;
       // the reference is tested on the row reached (IndexFile::scanEntries), since its test in
       // SQL costs a third of the preparing, which every file does at its first passage call.
       {"SELECT ref, data FROM " + table +
            " WHERE key = ?1 AND vx_note_key(data) IN (SELECT key FROM note_records) ORDER BY ref",
        &s.under}});
}

}  // namespace

Status IndexStatements::Prepare(const SqliteConnection& connection) {
  const std::string select = "SELECT key, 0, data FROM note_records WHERE ";
  const std::string belowTop = std::string(" AND key <= ") + kLargestNoteKey;
  Status status = DefineAll(
      connection, {{select + "key = ?1", &noteRecords.find},
                   {select + "key >= 0" + belowTop + " ORDER BY key LIMIT 1", &noteRecords.first},
                   // ?1 is a 32-bit key or the position of a sound record, so never below -1.
                   {select + "key > ?1" + belowTop + " ORDER BY key LIMIT 1", &noteRecords.after},
                   {"INSERT INTO note_records(key, data) VALUES(?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET data = excluded.data",
                    &noteRecords.store},
                   {"DELETE FROM note_records WHERE key = ?1", &noteRecords.remove},
                   {"SELECT key FROM note_records WHERE key BETWEEN ?1 AND ?2 "
                    "ORDER BY key",
                    &keysBetween},
                   {"SELECT key, data FROM note_records WHERE key BETWEEN ?1 AND ?2 "
                    "ORDER BY key",
                    &recordsBetween},
                   {"BEGIN IMMEDIATE", &beginWrite},
                   {"BEGIN", &beginRead},
                   {"COMMIT", &commit},
                   {"ROLLBACK", &rollback},
                   {"SELECT max(coalesce((SELECT max(ref) FROM range_table), 0),"
                    " coalesce((SELECT max(ref) FROM whole_chapter_table), 0))",
                    &largestRef},
                   {"PRAGMA data_version", &dataVersion}});
  if (status.ok()) status = PrepareRangeTable(connection, "range_table", rangeTable);
  if (status.ok()) status = PrepareRangeTable(connection, "whole_chapter_table", wholeChapters);
  return status;
}

Status IndexStatements::PrepareStamp(const SqliteConnection& connection) {
  return DefineAll(
      connection,
      // Two lookups of the primary key: a list of names (IN) would make SQLite build a temporary
      // table of it at every step, and this statement runs at the start of every transaction.
      {{"SELECT (SELECT value FROM note_file_state WHERE name = 'written'),"
        " (SELECT value FROM note_file_state WHERE name = 'words')",
        &readStamp},
       {"INSERT OR REPLACE INTO note_file_state(name, value) VALUES('written', ?1)", &writeStamp}});
}

void IndexStatements::FinalizeStamp() noexcept {
  readStamp.Finalize();
  writeStamp.Finalize();
}

}  // namespace vellix
