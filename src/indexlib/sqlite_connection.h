// SqliteConnection: one SQLite database handle of a note file, with the settings every note file
// runs under and the failure messages that name the file.
#pragma once

#include <limits.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"
#include "indexlib/lock_wait.h"

namespace vellix {

// The code of an SQLite result code (primary or extended): SQLITE_BUSY and SQLITE_LOCKED kBusy,
// SQLITE_READONLY kReadOnly, SQLITE_FULL kNoSpace, SQLITE_NOMEM kOutOfMemory, SQLITE_TOOBIG
// kTooLong, SQLITE_MISUSE kRefused, any other kFileFailed (SQLITE_CANTOPEN too: a missing file is
// found before SQLite sees the path).
constexpr StatusCode CodeOfSqlite(int code) noexcept {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StatusCode::kBusy;
    case SQLITE_READONLY:
      return StatusCode::kReadOnly;
    case SQLITE_FULL:
      return StatusCode::kNoSpace;
    case SQLITE_NOMEM:
      return StatusCode::kOutOfMemory;
    case SQLITE_TOOBIG:
      return StatusCode::kTooLong;
    case SQLITE_MISUSE:
      return StatusCode::kRefused;
    default:
      return StatusCode::kFileFailed;
  }
}

// The folder that holds the file at path once symbolic links are followed ("/" for a file in the
// root), written into folder; false when it cannot be learnt (the path is dangling or too long).
bool RealFolderOf(const std::string& path, char (&folder)[PATH_MAX]) noexcept;

// A failure of SQLite: the code is SQLite's extended result code, the message names what was
// being done, the file, and SQLite's own text ("cannot write to /n/abc.vxn: database or disk is
// full"). db may be null; the text then comes from the code alone.
Status SqliteFailure(sqlite3* db, int code, std::string_view doing, const std::string& path);

// Defines on db the SQL function vx_note_key(data): the note key a range entry's data holds, read
// as its callers read it (4 bytes, little-endian), NULL for data that is not a blob of 4 bytes.
// The statements that need an entry's note record look it up by that key. SQLite's result code.
int DefineNoteKeyFunction(sqlite3* db) noexcept;

class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();  // closes the handle; every statement on it must be finalized before
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens the existing file at path for reading and writing, or for reading only when the system
  // refuses writing (a read-only mount). Never creates a file: nothing at the path is a failure.
  // The path is taken as a file name, never as a URI. Extended result codes are on and a busy
  // handler waits up to busyTimeoutMillis for another process's lock, trying again with the
  // short pauses of LockWait, and the SQL function vx_note_key(data), the note key of a range
  // entry's 4 data bytes (NULL for other data), is defined for the statements. The file is not
  // read yet.
  Status Open(const std::string& path, int busyTimeoutMillis);

  // The settings of every open note file: the rollback journal, deleted at each commit, so no file
  // but the note file is left beside it while it is open and a copy of it is complete; and
  // synchronous=FULL, so a committed transaction survives a crash or a power cut. Run only on a
  // file known to be a note file: leaving write-ahead mode writes to the file.
  Status ApplySettings();

  // How long each wait for another process's lock lasts from now on; 0 or less: none, a locked
  // file fails at once.
  void SetBusyTimeout(int milliseconds) noexcept;

  // Runs SQL that returns no rows. A failure is reported as doing path.
  Status Exec(const char* sql, std::string_view doing);
  // Runs SQL whose first row's first column is an integer (a pragma, an aggregate); NULL reads 0.
  Status QueryInteger(const char* sql, std::string_view doing, std::int64_t& value);

  // The big-endian 32-bit number at offset of the database header (24: the file change counter,
  // which every committed write transaction of a file in rollback-journal mode raises by one,
  // whoever writes; 60: user_version; 68: application_id). Read through SQLite's own handle of the
  // file, so no lock of the connection is touched, and no statement is prepared; the caller's
  // transaction must have read the file already, so that the bytes are the committed ones and stay
  // so. 0 for a file too short to have a header.
  Status ReadHeaderNumber(int offset, std::uint32_t& value) const;
  Status ReadChangeCounter(std::uint32_t& counter) const { return ReadHeaderNumber(24, counter); }
  // Whether the database holds a table of that name; loads the schema, preparing no statement.
  bool HasTable(const char* name) const noexcept;

  // True when the file was opened for reading only.
  bool ReadOnly() const noexcept;
  // False when the folder that holds the file (after symbolic links) may not be written, so the
  // journal of a write transaction cannot be made beside it; true when it may, or when that cannot
  // be learnt (SQLite then reports what fails).
  bool JournalFolderWritable() const noexcept;
  // True while no transaction is open: none was begun, or SQLite rolled one back by itself.
  bool AutoCommit() const noexcept { return sqlite3_get_autocommit(db) != 0; }

  sqlite3* get() const noexcept { return db; }
  const std::string& path() const noexcept { return filePath; }
  // SqliteFailure for the last failing call on this connection.
  Status Failure(int code, std::string_view doing) const {
    return SqliteFailure(db, code, doing, filePath);
  }

 private:
  // SQLite's busy handler: tries again after the next pause of the wait begun at its first call.
  static int WaitForLock(void* connection, int tries) noexcept;

  sqlite3* db = nullptr;
  std::string filePath;
  int busyTimeoutMillis = 0;
  LockWait lockWait{LockWait::Clock::time_point()};  // the wait in progress
};

}  // namespace vellix
