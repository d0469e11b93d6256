// Preparing statements, and copying a blob column into a caller's buffer.
#include "indexlib/prepared_statement.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "indexlib/sqlite_connection.h"

namespace vellix {

Status Statement::Prepare(const SqliteConnection& connection, const char* sql, Statement& out,
                          Life life) {
  // Lets out be prepared again without leaking the statement it held; finalizing null does
  // nothing.
  sqlite3_finalize(out.stmt);
  out.stmt = nullptr;
  const unsigned flags = life == Life::kPersistent ? SQLITE_PREPARE_PERSISTENT : 0;
  const int code = sqlite3_prepare_v3(connection.get(), sql, -1, flags, &out.stmt, nullptr);
  if (code != SQLITE_OK) return connection.Failure(code, "read");
  return Status::Ok();
}

void Statement::Define(const SqliteConnection& on, std::string text, Life lifetime) {
  // The old statement must go first: Use returns a non-null stmt without looking at the text, so
  // it would keep running the old SQL.
  Finalize();
  sql = std::move(text);
  connection = &on;
  life = lifetime;
}

sqlite3_stmt* Statement::Use(int& code) const noexcept {
  // A statement made by Prepare may have no connection stored and still counts as ready;
  // SQLITE_MISUSE is for one with neither.
  if (stmt != nullptr || connection == nullptr) {
    code = stmt != nullptr ? SQLITE_OK : SQLITE_MISUSE;
    return stmt;
  }
  const unsigned flags = life == Life::kPersistent ? SQLITE_PREPARE_PERSISTENT : 0;
  code = sqlite3_prepare_v3(connection->get(), sql.c_str(), -1, flags, &stmt, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  return stmt;
}

void StatementUse::CopyBlob(int column, void* buffer, std::uint32_t size) const noexcept {
  if (size == 0) return;
  // The pointer first, then the length: asking for the blob may convert a stored text.
  const void* stored = sqlite3_column_blob(stmt, column);
  const int length = sqlite3_column_bytes(stmt, column);
  if (stored == nullptr || length <= 0) return;
  // The shorter length wins: with size 16 and 4 stored bytes, 4 are copied and the other 12 keep
  // what the caller put there.
  std::memcpy(buffer, stored, std::min<std::uint64_t>(size, static_cast<std::uint64_t>(length)));
}

std::string_view StatementUse::Blob(int column) const noexcept {
  // The pointer first, then the length, as above.
  const void* stored = sqlite3_column_blob(stmt, column);
  const int length = sqlite3_column_bytes(stmt, column);
  // NULL and a zero-length blob both come back as an empty view, so a caller that must tell them
  // apart needs Type.
  if (stored == nullptr || length <= 0) return {};
  return {static_cast<const char*>(stored), static_cast<std::size_t>(length)};
}

}  // namespace vellix
