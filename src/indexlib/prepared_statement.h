// Statement and StatementUse: a prepared SQLite statement, and one use of it that always ends
// with a reset, so no finished or failed SELECT keeps holding a lock on the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"
#include "indexlib/statement_work.h"

namespace vellix {

class SqliteConnection;

// Owns one prepared statement; finalized when it goes, which must be before its connection. A
// statement is prepared at once (Prepare), or defined (Define) and prepared at its first use, so a
// file opened for one call prepares only the statements that call runs: preparing every statement
// of a note file costs more than most calls.
class Statement {
 public:
  enum class Life {
    kOnce,        // run a few times and dropped
    kPersistent,  // kept for as long as the file is open
  };

  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Prepares sql on the connection into out. A failure (a table missing from the file, say) is
  // reported as a failure to read the connection's file.
  static Status Prepare(const SqliteConnection& connection, const char* sql, Statement& out,
                        Life life = Life::kOnce);
  // Keeps sql, to be prepared on the connection (which must outlive the statement) by its first
  // use. A failure to prepare it then (a table the file lacks, memory that runs out) is that use's
  // failure, with SQLite's message in the connection's; the next use tries again.
  void Define(const SqliteConnection& connection, std::string sql, Life life = Life::kPersistent);

  // The statement as Prepare made it (null for one only defined and not used yet).
  sqlite3_stmt* get() const noexcept { return stmt; }
  // The prepared statement, preparing a defined one first; null when there is none or its
  // preparation failed, code then says why (SQLITE_MISUSE when nothing was defined).
  sqlite3_stmt* Use(int& code) const noexcept;
  // Finalizes the statement now and forgets its definition; it is then as a default-constructed
  // one.
  void Finalize() noexcept {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    connection = nullptr;
    sql.clear();
  }

 private:
  mutable sqlite3_stmt* stmt = nullptr;
  const SqliteConnection* connection = nullptr;
  std::string sql;
  Life life = Life::kOnce;
};

// Binds and steps a statement; resets it when it goes, on every path. Blobs are bound without a
// copy, so what they point at must outlive the Step() calls.
class StatementUse {
 public:
  // A statement that cannot be prepared makes every step fail with the reason (see Define).
  explicit StatementUse(const Statement& statement) noexcept : stmt(statement.Use(prepared)) {}
  ~StatementUse() {
    if (stmt == nullptr) return;
    CountStatementWork(stmt);
    sqlite3_reset(stmt);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindInteger(int parameter, std::int64_t value) noexcept {
    if (stmt != nullptr) sqlite3_bind_int64(stmt, parameter, value);
  }
  // NULL; bindings outlive a reset, so a parameter that is sometimes left NULL is bound so.
  void BindNull(int parameter) noexcept {
    if (stmt != nullptr) sqlite3_bind_null(stmt, parameter);
  }
  // A blob of length bytes at data; an empty blob (never NULL) when length is 0. SQLITE_OK, or
  // SQLITE_TOOBIG for a blob longer than SQLite stores.
  int BindBlob(int parameter, const void* data, std::uint64_t length) noexcept {
    if (stmt == nullptr) return prepared;
    if (length == 0) return sqlite3_bind_zeroblob(stmt, parameter, 0);
    return sqlite3_bind_blob64(stmt, parameter, data, length, SQLITE_STATIC);
  }
  // SQLITE_ROW, SQLITE_DONE, or SQLite's extended error code.
  int Step() noexcept { return stmt == nullptr ? prepared : sqlite3_step(stmt); }

  std::int64_t Integer(int column) const noexcept { return sqlite3_column_int64(stmt, column); }
  double Real(int column) const noexcept { return sqlite3_column_double(stmt, column); }
  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_BLOB, ...: the type of the column of the row reached.
  int Type(int column) const noexcept { return sqlite3_column_type(stmt, column); }
  // Copies the first min(size, stored length) bytes of a blob column into buffer, which may be
  // null only when size is 0.
  void CopyBlob(int column, void* buffer, std::uint32_t size) const noexcept;
  // The stored bytes of a blob column, valid until the next Step() or the reset.
  std::string_view Blob(int column) const noexcept;

 private:
  int prepared = SQLITE_OK;  // why stmt is null, when it is
  sqlite3_stmt* stmt;
};

}  // namespace vellix
