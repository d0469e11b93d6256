// The SQL of every operation on a note file.
#include "indexlib/index_statements.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "indexlib/sqlite_connection.h"

namespace vellix {
namespace {

using StatementList = std::initializer_list<std::pair<std::string, Statement*>>;

Status PrepareAll(const SqliteConnection& connection, StatementList statements) {
  for (const auto& [sql, statement] : statements) {
    Status status =
        Statement::Prepare(connection, sql.c_str(), *statement, Statement::Life::kPersistent);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

// Entries another program may have written that no caller can have meant: a range key outside the
// 2 bytes of a verse, range data not of the 4 bytes of a note key, a note key outside 32 bits.
// Lookups pass over them (a key cut to its low bytes would read as another verse's entry and list
// a note twice); see docs/file-format.md.
constexpr const char* kSoundRangeEntry = "key BETWEEN 0 AND 65535 AND length(data) = 4";
constexpr const char* kOutOfRangeKey = "(key < 0 OR key > 65535)";

// Both range tables have one layout; table is the name of one of them.
Status PrepareRangeTable(const SqliteConnection& connection, const std::string& table,
                         IndexTableStatements& s) {
  const std::string select = "SELECT key, ref, data FROM " + table + " WHERE ";
  const std::string sound = std::string(" AND ") + kSoundRangeEntry;
  return PrepareAll(
      connection,
      {{select + "key = ?1" + sound + " ORDER BY ref LIMIT 1", &s.find},
       {select + kSoundRangeEntry + " ORDER BY key, ref LIMIT 1", &s.first},
       {select + "(key, ref) > (?1, ?2)" + sound + " ORDER BY key, ref LIMIT 1", &s.after},
       {"INSERT INTO " + table + "(key, ref, data) VALUES(?1, ?2, ?3)", &s.store},
       {"DELETE FROM " + table + " WHERE " + kOutOfRangeKey + " AND data = (SELECT data FROM " +
            table + " WHERE key = ?1 AND ref = ?2)",
        &s.removeStrays},
       {"DELETE FROM " + table + " WHERE key = ?1 AND ref = ?2", &s.remove},
       {"SELECT data FROM " + table + " WHERE key = ?1" + sound + " ORDER BY ref", &s.under}});
}

}  // namespace

Status IndexStatements::Prepare(const SqliteConnection& connection) {
  const std::string select = "SELECT key, 0, data FROM note_records WHERE ";
  const std::string sound = "key BETWEEN 0 AND 4294967295";
  Status status = PrepareAll(
      connection, {{select + "key = ?1", &noteRecords.find},
                   {select + sound + " ORDER BY key LIMIT 1", &noteRecords.first},
                   {select + "key > ?1 AND " + sound + " ORDER BY key LIMIT 1", &noteRecords.after},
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

}  // namespace vellix
