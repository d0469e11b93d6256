// Statement and StatementUse: a prepared SQLite statement, and one use of it that always ends
// with a reset, so no finished or failed SELECT keeps holding a lock on the file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "common/status.h"
#include "indexlib/statement_work.h"

namespace vellix {

class SqliteConnection;

// Owns one prepared statement; finalized when it goes, which must be before its connection.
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

  sqlite3_stmt* get() const noexcept { return stmt; }
  // Finalizes the statement now; it is then as a default-constructed one.
  void Finalize() noexcept {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }

 private:
  sqlite3_stmt* stmt = nullptr;
};

// Binds and steps a statement; resets it when it goes, on every path. Blobs are bound without a
// copy, so what they point at must outlive the Step() calls.
class StatementUse {
 public:
  explicit StatementUse(const Statement& statement) noexcept : stmt(statement.get()) {}
  ~StatementUse() {
    CountStatementWork(stmt);
    sqlite3_reset(stmt);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindInteger(int parameter, std::int64_t value) noexcept {
    sqlite3_bind_int64(stmt, parameter, value);
  }
  // A blob of length bytes at data; an empty blob (never NULL) when length is 0. SQLITE_OK, or
  // SQLITE_TOOBIG for a blob longer than SQLite stores.
  int BindBlob(int parameter, const void* data, std::uint64_t length) noexcept {
    if (length == 0) return sqlite3_bind_zeroblob(stmt, parameter, 0);
    return sqlite3_bind_blob64(stmt, parameter, data, length, SQLITE_STATIC);
  }
  // SQLITE_ROW, SQLITE_DONE, or SQLite's extended error code.
  int Step() noexcept { return sqlite3_step(stmt); }

  std::int64_t Integer(int column) const noexcept { return sqlite3_column_int64(stmt, column); }
  // Copies the first min(size, stored length) bytes of a blob column into buffer, which may be
  // null only when size is 0.
  void CopyBlob(int column, void* buffer, std::uint32_t size) const noexcept;
  // The stored bytes of a blob column, valid until the next Step() or the reset.
  std::string_view Blob(int column) const noexcept;

 private:
  sqlite3_stmt* stmt;
};

}  // namespace vellix
