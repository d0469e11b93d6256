// IndexFile::Database: the state behind one file block, shared by the operations, the opening and
// closing, and the transaction scopes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/out_of_memory.h"
#include "common/status.h"
#include "indexlib/index_file.h"
#include "indexlib/index_statements.h"
#include "indexlib/note_history_statements.h"
#include "indexlib/sqlite_connection.h"
#include "indexlib/word_index.h"

namespace vellix {

// What exists only while the file is open. The statements are declared after the connection, so
// they are finalized before it closes.
struct OpenNoteFile {
  SqliteConnection connection;
  IndexStatements statements;
  NoteHistoryStatements history;
  // The largest record reference in either range table as last read from the file, or given to
  // a later add; prepadd hands out the next one. It never goes down, also when a transaction is
  // rolled back, so a reference is never handed out twice while the file is open.
  std::uint32_t largestRef = 0;
  // PRAGMA data_version when largestRef was last read from the file. Another connection's commit
  // changes it (this connection's own do not), so prepadd reads the tables again only then.
  std::int64_t largestRefVersion = 0;

  // Whether the file holds the schema additions (file_format.h); a file made by an earlier release
  // gets them in its first write transaction here, whose rollback takes them away again.
  bool hasSchemaAdditions = false;
  bool addedSchemaInTransaction = false;
  // The stamp: at every commit this library stores the change counter the commit gives the file,
  // but only while the stamp it found matched the counter (no other program had written since) or
  // the caller has examined the whole file in the transaction (markFileExamined). So a stamp equal
  // to the counter means every write to the file was made or examined by this library.
  // writtenElsewhere is what the last reading found (at open, then at each write's begin);
  // stampHolds and changeCounterAtBegin belong to the open write transaction.
  // Whether the file holds note_history (note_history.h); added like the schema additions.
  bool hasHistory = false;
  bool addedHistoryInTransaction = false;
  bool writtenElsewhere = true;
  bool stampHolds = false;
  std::uint32_t changeCounterAtBegin = 0;
  // The word index and its statements (word_index.h); its stamp is read with the one above.
  WordIndexState words;
  // The record under key 0 (the summary) as the open read it in the transaction that checked the
  // file, until IndexFile::takeSummaryOfOpen takes it or a transaction begins: summaryKept false
  // when none is kept (its read failed, say), summaryFound false when the file held none.
  bool summaryKept = false;
  bool summaryFound = false;
  std::string summaryOfOpen;
};

// Whether the stamp of the file matches its change counter, and the counter, read in the caller's
// transaction, which holds a lock on the file. A file without the stamp table never matches. The
// words stamp is read by the same statement into file.words.current.
Status ReadStamp(OpenNoteFile& file, bool& holds, std::uint32_t& counter);

// Reads the largest record reference of the file into file.largestRef, never lowering it, and
// notes the data version it was read at. Inside a write transaction what it reads cannot change
// until the commit, so the reference prepadd hands out from it is new in the file.
Status ReadLargestRef(OpenNoteFile& file);

// Inside a write transaction: gives a file without note_history the table; after a rollback, the
// table the transaction added is known to be gone with it.
Status AddHistoryInTransaction(OpenNoteFile& file);
void ForgetHistoryOfTransaction(OpenNoteFile& file) noexcept;

struct IndexFile::Database {
  enum class Transaction { kNone, kWrite, kRead };

  std::string path;
  std::unique_ptr<OpenNoteFile> open;  // null while the file is not open
  Status lastError;
  int busyTimeoutMillis = kDefaultBusyTimeoutMillis;
  int writeWaitMillis = kDefaultWriteWaitMillis;

  // The entry next() continues after: its index (0 when nothing is current), key and reference as
  // stored, so a stored value outside the ranges callers use still moves next() forward.
  int positionIndex = 0;
  std::int64_t positionKey = 0;
  std::int64_t positionRef = 0;
  // What callers read: the current entry's key bytes and its record reference, which prepadd
  // replaces by the reference for the coming add without moving the position.
  unsigned char currentKey[4] = {};
  std::uint32_t currentRef = 0;

  Transaction transaction = Transaction::kNone;
  // Set when the write transaction of a WriteScope ended before the scope did: SQLite rolled it
  // back by itself, or the file was closed or opened again. Every operation then fails until the
  // scope ends.
  bool writeBroken = false;

  // These build messages and may throw when memory runs out; the operations run them inside
  // Guarded.
  //
  // kIndexOk when an operation may run; otherwise the failure, recorded in lastError: the file is
  // not open, or the write transaction it runs in has ended early.
  int Admit();
  // Records why (with result as its code) and returns result.
  int Fail(int result, Status why);
  int Fail(int result, std::string what);
  // kIndexFailed with SQLite's message for code, for doing something to the file.
  int SqliteFailed(int code, std::string_view doing);
  // Clears lastError and returns result.
  int Succeed(int result = kIndexOk) noexcept {
    if (!lastError.ok()) lastError = Status::Ok();
    return result;
  }

  // Makes (index, key, ref) the current entry.
  void SetCurrent(int index, std::int64_t key, std::int64_t ref) noexcept;
  void ClearCurrent() noexcept;
  // Rolls back an open transaction, finalizes the statements and closes the database.
  void Close() noexcept;
};

// The code of a failing index result: kIndexNotFound kNotFound, kIndexNotOpen kNotOpen,
// kIndexBadArgument and kIndexEntryExists kRefused, kIndexFailed (and any other) kFileFailed.
constexpr StatusCode CodeOfResult(int result) noexcept {
  switch (result) {
    case kIndexNotFound:
      return StatusCode::kNotFound;
    case kIndexNotOpen:
      return StatusCode::kNotOpen;
    case kIndexBadArgument:
    case kIndexEntryExists:
      return StatusCode::kRefused;
    default:
      return StatusCode::kFileFailed;
  }
}

// Runs body, which returns a result; memory that runs out building a message becomes
// kIndexFailed, so no exception leaves an operation.
template <typename Body>
int Guarded(IndexFile::Database& d, Body body) noexcept {
  return CatchOutOfMemory(body, [&] {
    d.lastError = Status::Error(StatusCode::kOutOfMemory, -1, std::string());
    return static_cast<int>(kIndexFailed);
  });
}

}  // namespace vellix
