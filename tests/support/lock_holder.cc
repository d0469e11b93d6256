// LockHolder on ChildProcess and the sqlite3 library.
#include "support/lock_holder.h"

#include <sqlite3.h>

#include <chrono>

namespace vellix {
namespace {

constexpr std::chrono::seconds kReportWait{10};

}  // namespace

LockHolder::LockHolder(const std::string& path, const char* sql)
    : child([path, sql](const ChildProcess::Channel& channel) {
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error, so the child exits with 1 instead
        // of locking a new, empty database.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
          return 1;
        }
        channel.Report(1);
        if (!channel.Await() || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
          return 2;
        }
        channel.Report(2);
        // Keeps the connection, and so the transaction sql began, open until Release(); closing it
        // then rolls that back and frees the lock.
        channel.Await();
        sqlite3_close(db);
        return 0;
      }) {}

bool LockHolder::Started() { return child.started() && child.NextReport(kReportWait) == 1u; }

bool LockHolder::Lock() {
  // The child tells messages apart by order alone: the first runs sql, the second ends the hold,
  // so Lock() must come before Release().
  child.Tell(0);
  return child.NextReport(kReportWait) == 2u;
}

int LockHolder::Release() {
  child.Tell(0);
  return child.Wait();
}

}  // namespace vellix
