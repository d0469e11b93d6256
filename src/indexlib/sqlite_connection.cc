// Opening a note file's SQLite handle, its settings, and SQL run once per open.
#include "indexlib/sqlite_connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "indexlib/index_key.h"
#include "indexlib/prepared_statement.h"

namespace vellix {
namespace {

void NoteKeyOfEntryData(sqlite3_context* context, int, sqlite3_value** arguments) {
  sqlite3_value* data = arguments[0];
  // The type first: reading another type as a blob would convert it.
  if (sqlite3_value_type(data) == SQLITE_BLOB) {
    const void* bytes = sqlite3_value_blob(data);
    if (bytes != nullptr && sqlite3_value_bytes(data) == 4) {
      sqlite3_result_int64(context, NoteKeyValue(bytes));
      return;
    }
  }
  sqlite3_result_null(context);
}

}  // namespace

int DefineNoteKeyFunction(sqlite3* db) noexcept {
  return sqlite3_create_function_v2(db, "vx_note_key", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                    &NoteKeyOfEntryData, nullptr, nullptr, nullptr);
}

bool RealFolderOf(const std::string& path, char (&folder)[PATH_MAX]) noexcept {
  if (::realpath(path.c_str(), folder) == nullptr) return false;
  char* slash = std::strrchr(folder, '/');
  if (slash == nullptr) return false;
  // The root folder keeps its "/"; any other folder ends before the last one.
  *(slash == folder ? slash + 1 : slash) = '\0';
  return true;
}

Status SqliteFailure(sqlite3* db, int code, std::string_view doing, const std::string& path) {
  std::string message = "cannot ";
  message += doing;
  message += ' ';
  message += path;
  message += ": ";
  // The connection's message is the more precise one, but only while it describes this code.
  const bool fromConnection = db != nullptr && sqlite3_extended_errcode(db) == code;
  message += fromConnection ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Status::Error(CodeOfSqlite(code), code, std::move(message));
}

SqliteConnection::~SqliteConnection() {
  // With every statement finalized this closes at once; an open transaction is rolled back.
  if (db != nullptr) sqlite3_close_v2(db);
}

Status SqliteConnection::Open(const std::string& path, int busyTimeoutMillis) {
  filePath = path;
  if (path.find('\0') != std::string::npos) {
    return Status::Error(StatusCode::kRefused, SQLITE_MISUSE,
                         "cannot open " + path + ": the path holds a zero byte");
  }
  // No SQLITE_OPEN_CREATE: a missing file stays missing. NOMUTEX: one caller thread per file.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) return Failure(code, "open");
  sqlite3_extended_result_codes(db, 1);
  SetBusyTimeout(busyTimeoutMillis);
  if (const int defined = DefineNoteKeyFunction(db); defined != SQLITE_OK) {
    return Failure(defined, "open");
  }
  return Status::Ok();
}

Status SqliteConnection::ApplySettings() {
  // journal_mode answers with the mode now in force; a file that keeps another (an in-memory
  // file system refusing the journal, say) is not run without its crash safety.
  Statement mode;
  Status status = Statement::Prepare(*this, "PRAGMA journal_mode=DELETE", mode);
  if (!status.ok()) return status;
  {
    StatementUse use(mode);
    const int code = use.Step();
    if (code != SQLITE_ROW) return Failure(code, "set the journal mode of");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    if (text == nullptr || std::string_view(text) != "delete") {
      return Status::Error(
          StatusCode::kFileFailed, SQLITE_ERROR,
          "cannot set the journal mode of " + filePath + ": it stays " + (text ? text : "unknown"));
    }
  }
  return Exec("PRAGMA synchronous=FULL", "set the synchronous level of");
}

void SqliteConnection::SetBusyTimeout(int milliseconds) noexcept {
  busyTimeoutMillis = milliseconds < 0 ? 0 : milliseconds;
  if (db != nullptr) sqlite3_busy_handler(db, busyTimeoutMillis > 0 ? WaitForLock : nullptr, this);
}

int SqliteConnection::WaitForLock(void* connection, int tries) noexcept {
  auto& self = *static_cast<SqliteConnection*>(connection);
  if (tries == 0) self.lockWait = LockWait::For(self.busyTimeoutMillis);
  return self.lockWait.Pause() ? 1 : 0;
}

Status SqliteConnection::Exec(const char* sql, std::string_view doing) {
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK ? Status::Ok() : Failure(code, doing);
}

Status SqliteConnection::QueryInteger(const char* sql, std::string_view doing,
                                      std::int64_t& value) {
  Statement query;
  Status status = Statement::Prepare(*this, sql, query);
  if (!status.ok()) return status;
  StatementUse use(query);
  const int code = use.Step();
  if (code != SQLITE_ROW) return Failure(code == SQLITE_DONE ? SQLITE_ERROR : code, doing);
  value = sqlite3_column_int64(query.get(), 0);
  return Status::Ok();
}

Status SqliteConnection::ReadHeaderNumber(int offset, std::uint32_t& value) const {
  sqlite3_file* file = nullptr;
  int code = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
  if (code != SQLITE_OK || file == nullptr || file->pMethods == nullptr) {
    return Failure(code == SQLITE_OK ? SQLITE_ERROR : code, "read the header of");
  }
  unsigned char bytes[4] = {};
  code = file->pMethods->xRead(file, bytes, sizeof bytes, offset);
  // A short read fills the rest with zeros: a file without a header yet reads as 0.
  if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) {
    return Failure(code, "read the header of");
  }
  value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
          static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  return Status::Ok();
}

bool SqliteConnection::HasTable(const char* name) const noexcept {
  return sqlite3_table_column_metadata(db, "main", name, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr) == SQLITE_OK;
}

bool SqliteConnection::ReadOnly() const noexcept { return sqlite3_db_readonly(db, "main") == 1; }

bool SqliteConnection::JournalFolderWritable() const noexcept {
  // SQLite names the journal after the file a symbolic link leads to, so that file's folder is
  // the one that must take it.
  char folder[PATH_MAX];
  return !RealFolderOf(filePath, folder) ||
         ::faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace vellix
