// Write and read transactions of one exported call, and the scopes that own them.
//
// A write scope is BEGIN IMMEDIATE ... COMMIT: the write lock is taken at the start, so a call
// never fails half-way because another process started writing. SQLite rolls a transaction back by
// itself after some failures (a full disk, an I/O error); it then runs in autocommit again, and
// every later statement would commit on its own. Admit() sees that and fails every operation until
// the scope ends, so a call never commits half of its writes.
#include "common/out_of_memory.h"
#include "indexlib/file_format.h"
#include "indexlib/index_file.h"
#include "indexlib/index_file_state.h"
#include "indexlib/statement_work.h"
#include "indexlib/write_turn.h"

namespace vellix {
namespace {

using Database = IndexFile::Database;
using Transaction = Database::Transaction;

// "<before> <path><after>"
Status Refused(Database& d, StatusCode code, int cause, const char* before, const char* after) {
  return CatchOutOfMemory(
      [&] { return Status::Error(code, cause, std::string(before) + " " + d.path + after); },
      [&] { return Status::Error(code, cause, std::string()); });
}

// Keeps failed as the file's lastError; its code alone when memory runs out for the message.
void Remember(Database& d, const Status& failed) noexcept {
  CatchOutOfMemory(
      [&] { d.lastError = failed; },
      [&] { d.lastError = Status::Error(failed.kind(), failed.cause(), std::string()); });
}

// Runs one of the transaction statements; SQLITE_DONE on success.
int Run(Statement& statement) noexcept { return StatementUse(statement).Step(); }

Status RunFailed(Database& d, int code, std::string_view doing) {
  return CatchOutOfMemory([&] { return d.open->connection.Failure(code, doing); },
                          [&] { return Status::Error(CodeOfSqlite(code), code, std::string()); });
}

// Right after BEGIN IMMEDIATE: gives a file of an earlier release the schema additions, and reads
// whether the stamp holds and the change counter the commit will raise. The write lock is held, so
// no other program writes until the commit.
Status PrepareStamp(Database& d) noexcept {
  OpenNoteFile& file = *d.open;
  return CatchOutOfMemory(
      [&] {
        if (!file.hasSchemaAdditions) {
          Status added = AddSchemaAdditions(file.connection);
          if (added.ok()) added = file.statements.PrepareStamp(file.connection);
          if (!added.ok()) return added;
          file.hasSchemaAdditions = true;
          file.addedSchemaInTransaction = true;
        }
        if (Status history = AddHistoryInTransaction(file); !history.ok()) return history;
        Status read = ReadStamp(file, file.stampHolds, file.changeCounterAtBegin);
        // Another connection may have stamped the file since it was opened here, or written it.
        if (read.ok()) file.writtenElsewhere = !file.stampHolds;
        // The word index is made or built afresh here when it is not whole, so every change of a
        // note text in the transaction keeps it.
        if (read.ok()) read = PrepareWordIndex(file);
        return read;
      },
      [] { return Status::Error(StatusCode::kOutOfMemory, SQLITE_NOMEM, std::string()); });
}

// What a transaction reads may differ from what the open read: the summary it kept is dropped.
void DropSummaryOfOpen(OpenNoteFile& file) noexcept {
  file.summaryKept = file.summaryFound = false;
  file.summaryOfOpen = std::string();
}

// After a rollback: the schema additions the transaction made are gone with it.
void ForgetSchemaOfTransaction(OpenNoteFile& file) noexcept {
  ForgetHistoryOfTransaction(file);
  file.words.kept = false;
  if (file.words.madeInTransaction) file.words.present = false;
  file.words.madeInTransaction = false;
  if (!file.addedSchemaInTransaction) return;
  file.addedSchemaInTransaction = false;
  file.hasSchemaAdditions = false;
  file.statements.FinalizeStamp();
}

// Right before COMMIT: the stamp of the commit, when the file was made or examined here
// throughout. SQLITE_DONE when stored or not needed.
int WriteStamp(OpenNoteFile& file) noexcept {
  // The counter is 32 bits and wraps, as SQLite's does.
  const Status words = CatchOutOfMemory(
      [&] {
        return WriteWordsStamp(file, static_cast<std::uint32_t>(file.changeCounterAtBegin + 1));
      },
      [] { return Status::Error(StatusCode::kOutOfMemory, SQLITE_NOMEM, std::string()); });
  if (!words.ok()) return words.cause();
  if (!file.stampHolds) return SQLITE_DONE;
  StatementUse use(file.statements.writeStamp);
  // The counter is 32 bits and wraps, as SQLite's does.
  use.BindInteger(1, static_cast<std::uint32_t>(file.changeCounterAtBegin + 1));
  return use.Step();
}

}  // namespace

void IndexFile::markFileExamined() noexcept {
  Database& d = *db;
  if (d.transaction == Transaction::kWrite && d.open != nullptr) d.open->stampHolds = true;
}

Status IndexFile::BeginWrite() noexcept {
  Database& d = *db;
  Status failed;
  if (d.open == nullptr) {
    failed = Refused(d, StatusCode::kNotOpen, kIndexNotOpen, "cannot begin a write transaction on",
                     ": it is not open");
  } else if (d.transaction != Transaction::kNone || !d.open->connection.AutoCommit()) {
    failed = Refused(d, StatusCode::kRefused, kIndexFailed, "cannot begin a write transaction on",
                     ": another transaction is open");
  } else if (d.open->connection.ReadOnly()) {
    // SQLite would begin, and then fail each write; the call learns it before its first one.
    failed = Refused(d, StatusCode::kReadOnly, SQLITE_READONLY, "cannot write to",
                     ": the file is read-only (a read-only file system, say)");
  } else if (!d.open->connection.JournalFolderWritable()) {
    // The same for a writable file in a folder that is not: the first write would fail to make
    // the journal, saying only "unable to open database file".
    failed = Refused(d, StatusCode::kReadOnly, SQLITE_CANTOPEN, "cannot write to",
                     ": its folder is read-only, so the journal that keeps a change all or "
                     "nothing cannot be made beside it");
  } else {
    DropSummaryOfOpen(*d.open);
    // This library's writers of the file begin in the order they came: the turn, then SQLite's
    // lock for what is left of the turn's wait; the busy timeout is back before anything runs.
    SqliteConnection& connection = d.open->connection;
    const WriteTurn turn(d.path, d.writeWaitMillis);
    connection.SetBusyTimeout(turn.MillisLeft());
    const int code = Run(d.open->statements.beginWrite);
    connection.SetBusyTimeout(d.busyTimeoutMillis);
    if (code == SQLITE_DONE) {
      failed = PrepareStamp(d);
      if (failed.ok()) {
        d.transaction = Transaction::kWrite;
        d.writeBroken = false;
        return Status::Ok();
      }
      Run(d.open->statements.rollback);
      ForgetSchemaOfTransaction(*d.open);
    } else {
      failed = RunFailed(d, code, "begin a write transaction on");
    }
  }
  Remember(d, failed);
  return failed;
}

Status IndexFile::CommitWrite() noexcept {
  Database& d = *db;
  if (d.transaction != Transaction::kWrite) {
    return Refused(d, StatusCode::kRefused, kIndexFailed, "cannot commit to",
                   ": no write transaction is open");
  }
  // The transaction ends here whatever happens.
  const bool broken = d.writeBroken || d.open == nullptr || d.open->connection.AutoCommit();
  d.transaction = Transaction::kNone;
  d.writeBroken = false;
  if (broken) {
    if (d.open != nullptr) ForgetSchemaOfTransaction(*d.open);
    Status failed = Refused(d, StatusCode::kFileFailed, kIndexFailed, "cannot commit to",
                            ": the write transaction was rolled back after a failure, so nothing "
                            "of it was written");
    Remember(d, failed);
    return failed;
  }
  OpenNoteFile& file = *d.open;
  int code = WriteStamp(file);
  if (code == SQLITE_DONE) code = Run(file.statements.commit);
  CountPagesRead(file.connection.get());
  if (code == SQLITE_DONE) {
    file.addedSchemaInTransaction = false;
    file.addedHistoryInTransaction = false;
    if (file.stampHolds) file.writtenElsewhere = false;
    file.words.current = file.words.kept;
    file.words.kept = false;
    file.words.madeInTransaction = false;
    return Status::Ok();
  }
  // A commit that could not finish (another process's reader kept the file past the busy
  // timeout, say) leaves the transaction open; it is rolled back, so the failure means nothing
  // of the call was written.
  Status failed = RunFailed(d, code, "commit to");
  if (!file.connection.AutoCommit()) Run(file.statements.rollback);
  ForgetSchemaOfTransaction(file);
  Remember(d, failed);
  return failed;
}

void IndexFile::RollbackWrite() noexcept {
  Database& d = *db;
  if (d.transaction != Transaction::kWrite) return;
  d.transaction = Transaction::kNone;
  d.writeBroken = false;
  if (d.open == nullptr) return;
  if (!d.open->connection.AutoCommit()) Run(d.open->statements.rollback);
  CountPagesRead(d.open->connection.get());
  ForgetSchemaOfTransaction(*d.open);
}

Status IndexFile::BeginRead() noexcept {
  Database& d = *db;
  if (d.open == nullptr)
    return Refused(d, StatusCode::kNotOpen, kIndexNotOpen, "cannot begin a read transaction on",
                   ": it is not open");
  // Inside another transaction the lookups simply run in that one.
  if (d.transaction != Transaction::kNone || !d.open->connection.AutoCommit()) {
    return Refused(d, StatusCode::kRefused, kIndexFailed, "cannot begin a read transaction on",
                   ": another transaction is open");
  }
  DropSummaryOfOpen(*d.open);
  const int code = Run(d.open->statements.beginRead);
  if (code != SQLITE_DONE) return RunFailed(d, code, "begin a read transaction on");
  d.transaction = Transaction::kRead;
  return Status::Ok();
}

void IndexFile::EndRead() noexcept {
  Database& d = *db;
  if (d.transaction != Transaction::kRead) return;
  d.transaction = Transaction::kNone;
  if (d.open == nullptr) return;
  CountPagesRead(d.open->connection.get());
  if (d.open->connection.AutoCommit()) return;
  if (Run(d.open->statements.commit) != SQLITE_DONE && !d.open->connection.AutoCommit()) {
    Run(d.open->statements.rollback);
  }
}

WriteScope::WriteScope(IndexFile& file) noexcept : file(file), began(file.BeginWrite()) {}

WriteScope::~WriteScope() {
  if (began.ok() && !finished) file.RollbackWrite();
}

Status WriteScope::Commit() noexcept {
  if (!began.ok()) return began;
  if (finished)
    return Status::Error(StatusCode::kRefused, kIndexFailed,
                         "the write transaction has ended already");
  finished = true;
  return file.CommitWrite();
}

ReadScope::ReadScope(IndexFile& file) noexcept : file(file), began(file.BeginRead().ok()) {}

ReadScope::~ReadScope() {
  if (began) file.EndRead();
}

}  // namespace vellix
