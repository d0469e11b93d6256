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

// Both range tables have one layout; table is the name of one of them.
Status PrepareRangeTable(const SqliteConnection& connection, const std::string& table,
                         IndexTableStatements& s) {
  const std::string select = "SELECT key, ref, data FROM " + table;
  return PrepareAll(connection,
                    {{select + " WHERE key = ?1 ORDER BY ref LIMIT 1", &s.find},
                     {select + " ORDER BY key, ref LIMIT 1", &s.first},
                     {select + " WHERE (key, ref) > (?1, ?2) ORDER BY key, ref LIMIT 1", &s.after},
                     {"INSERT INTO " + table + "(key, ref, data) VALUES(?1, ?2, ?3)", &s.store},
                     {"DELETE FROM " + table + " WHERE key = ?1 AND ref = ?2", &s.remove},
                     {"SELECT data FROM " + table + " WHERE key = ?1 ORDER BY ref", &s.under}});
}

}  // namespace

Status IndexStatements::Prepare(const SqliteConnection& connection) {
  const std::string select = "SELECT key, 0, data FROM note_records";
  Status status =
      PrepareAll(connection, {{select + " WHERE key = ?1", &noteRecords.find},
                              {select + " ORDER BY key LIMIT 1", &noteRecords.first},
                              {select + " WHERE key > ?1 ORDER BY key LIMIT 1", &noteRecords.after},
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
                              {"ROLLBACK", &rollback}});
  if (status.ok()) status = PrepareRangeTable(connection, "range_table", rangeTable);
  if (status.ok()) status = PrepareRangeTable(connection, "whole_chapter_table", wholeChapters);
  return status;
}

}  // namespace vellix
