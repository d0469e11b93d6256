// SnapshotNoteFile and RestoreNoteFile: sqlite3_backup_* between two connections of their own.
#include "indexlib/note_file_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "indexlib/file_format.h"
#include "indexlib/lock_wait.h"
#include "indexlib/sqlite_connection.h"
#include "indexlib/write_turn.h"

namespace vellix {
namespace {

Status ErrnoFailure(int error, const std::string& doing, const std::string& path) {
  return Status::Error(
      error, "cannot " + doing + " " + path + ": " + std::generic_category().message(error));
}

// The folder part of path ("." for a bare name) and its last part.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string NamePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file made for the copy, removed again unless Keep() was called.
class PartialFile {
 public:
  Status Make(const std::string& destination) {
    std::string name = FolderPart(destination) + "/." + NamePart(destination) + ".partial-XXXXXX";
    // mkstemp makes the file exclusively, with permissions 0600.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return ErrnoFailure(errno, "make a file in the folder of", destination);
    ::close(fd);
    path = std::move(name);
    return Status::Ok();
  }
  ~PartialFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
  const std::string& Path() const noexcept { return path; }
  void Keep() noexcept { path.clear(); }

 private:
  std::string path;
};

// The backup of source into destination, finished when destroyed.
class Backup {
 public:
  Backup(SqliteConnection& destination, SqliteConnection& source) noexcept
      : destination(destination),
        backup(sqlite3_backup_init(destination.get(), "main", source.get(), "main")) {}
  ~Backup() {
    if (backup != nullptr) sqlite3_backup_finish(backup);
  }
  Backup(const Backup&) = delete;
  Backup& operator=(const Backup&) = delete;

  // Ok when it could begin; else the destination's failure.
  Status Began() const {
    if (backup != nullptr) return Status::Ok();
    return destination.Failure(sqlite3_extended_errcode(destination.get()), "copy into");
  }
  int Step(int pages) noexcept { return sqlite3_backup_step(backup, pages); }
  int Remaining() const noexcept { return sqlite3_backup_remaining(backup); }
  // Ends the backup; SQLITE_OK when every step it made succeeded.
  int Finish() noexcept {
    const int code = sqlite3_backup_finish(backup);
    backup = nullptr;
    return code;
  }

 private:
  SqliteConnection& destination;
  sqlite3_backup* backup;
};

bool Busy(int code) noexcept {
  return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// Reads the schema of the file open on connection inside a read transaction and checks it is a
// whole note file.
Status CheckTables(SqliteConnection& connection) {
  Status status = connection.Exec("BEGIN", "begin a read transaction on");
  if (!status.ok()) return status;
  std::int64_t tables = 0;
  status = connection.QueryInteger("SELECT count(*) FROM sqlite_schema", "read", tables);
  bool hasAdditions = false;
  if (status.ok()) status = CheckNoteFileSchema(connection, hasAdditions);
  connection.Exec("COMMIT", "end a read transaction on");
  return status;
}

// Syncs the file at path.
Status SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ErrnoFailure(errno, "open", path);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  return synced == 0 ? Status::Ok() : ErrnoFailure(error, "sync", path);
}

// Gives from the name to, which must not exist; two links for a moment on a file system without
// renameat2's RENAME_NOREPLACE.
Status RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Status::Ok();
  }
  if (errno != EINVAL && errno != ENOSYS) return ErrnoFailure(errno, "name the copy", to);
  if (::link(from.c_str(), to.c_str()) != 0) return ErrnoFailure(errno, "name the copy", to);
  ::unlink(from.c_str());
  return Status::Ok();
}

// Copies source into the open partial file: in steps while the writers let it, then the rest in
// one step taken in the write turn of the source, so that this library's writers, which would
// otherwise take the lock back after each of their commits before the copy's next try, wait
// behind it as behind one of their own.
Status CopyInSteps(SqliteConnection& copy, SqliteConnection& source, int writeWaitMillis,
                   int busyTimeoutMillis) {
  Backup backup(copy, source);
  if (Status began = backup.Began(); !began.ok()) return began;
  int restarts = 0;
  int remaining = -1;
  LockWait wait = LockWait::For(busyTimeoutMillis);
  for (;;) {
    int code;
    if (restarts < kSnapshotRestarts) {
      code = backup.Step(kSnapshotStepPages);
    } else {
      const WriteTurn turn(source.path(), writeWaitMillis);
      code = backup.Step(-1);
    }
    if (code == SQLITE_DONE) break;
    if (code == SQLITE_OK) {
      // A write between two steps starts the copy over, so the step leaves no fewer pages to copy
      // than the one before (a step that starts over copies as many as the first did).
      const int now = backup.Remaining();
      if (remaining >= 0 && now >= remaining) ++restarts;
      remaining = now;
      wait = LockWait::For(busyTimeoutMillis);
      continue;
    }
    // The source's lock is waited for by its busy handler; a step that still meets it waits once
    // more as long, then the snapshot fails.
    if (Busy(code) && wait.Pause()) continue;
    backup.Finish();
    return Busy(code) ? source.Failure(code, "read") : copy.Failure(code, "copy into");
  }
  if (const int code = backup.Finish(); code != SQLITE_OK) return copy.Failure(code, "copy into");
  return Status::Ok();
}

}  // namespace

Status SnapshotNoteFile(const std::string& source, const std::string& destination,
                        int writeWaitMillis, int busyTimeoutMillis) {
  if (Status identity = CheckNoteFileHeader(source); !identity.ok()) return identity;
  struct stat existing;
  if (::lstat(destination.c_str(), &existing) == 0) {
    return Status::Error(
        EEXIST, "cannot make the snapshot " + destination + ": something exists at that path");
  }
  PartialFile partial;
  if (Status made = partial.Make(destination); !made.ok()) return made;
  {
    SqliteConnection from;
    Status status = from.Open(source, busyTimeoutMillis);
    SqliteConnection copy;
    if (status.ok()) status = copy.Open(partial.Path(), busyTimeoutMillis);
    // The partial file is removed on any failure, so it needs no journal; FULL syncs it at the
    // backup's commit.
    if (status.ok()) status = copy.Exec("PRAGMA journal_mode=OFF", "set the journal mode of");
    if (status.ok()) status = copy.Exec("PRAGMA synchronous=FULL", "set the synchronous level of");
    if (status.ok()) status = CopyInSteps(copy, from, writeWaitMillis, busyTimeoutMillis);
    if (status.ok()) status = CheckTables(copy);
    if (!status.ok()) return status;
  }
  if (Status synced = SyncPath(partial.Path(), O_RDONLY); !synced.ok()) return synced;
  // Everything the end needs is made before the rename, so that once the snapshot has its name
  // only the folder's sync can fail, and then the name goes again: a failed snapshot is never
  // left there.
  const std::string folder = FolderPart(destination);
  if (Status named = RenameWithoutReplacing(partial.Path(), destination); !named.ok()) {
    return named;
  }
  partial.Keep();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::fsync(fd) == 0) {
    ::close(fd);
    return Status::Ok();
  }
  const int error = errno;
  if (fd >= 0) ::close(fd);
  ::unlink(destination.c_str());
  return ErrnoFailure(error, "sync the folder of", destination);
}

Status RestoreNoteFile(const std::string& snapshot, const std::string& target, int writeWaitMillis,
                       int busyTimeoutMillis) {
  if (Status identity = CheckNoteFileHeader(snapshot); !identity.ok()) return identity;
  if (Status identity = CheckNoteFileHeader(target); !identity.ok()) return identity;
  SqliteConnection from;
  Status status = from.Open(snapshot, busyTimeoutMillis);
  if (status.ok()) status = CheckTables(from);
  SqliteConnection into;
  if (status.ok()) status = into.Open(target, busyTimeoutMillis);
  if (status.ok()) status = into.ApplySettings();
  if (!status.ok()) return status;
  Backup backup(into, from);
  if (Status began = backup.Began(); !began.ok()) return began;
  {
    // One step copies every page in one write transaction of target, begun in its turn among this
    // library's writers and committed once readers let it.
    const WriteTurn turn(target, writeWaitMillis);
    into.SetBusyTimeout(turn.MillisLeft() + busyTimeoutMillis);
    const int code = backup.Step(-1);
    into.SetBusyTimeout(busyTimeoutMillis);
    if (code != SQLITE_DONE) {
      backup.Finish();
      return into.Failure(code, "restore");
    }
  }
  if (const int code = backup.Finish(); code != SQLITE_OK) return into.Failure(code, "restore");
  return Status::Ok();
}

}  // namespace vellix
