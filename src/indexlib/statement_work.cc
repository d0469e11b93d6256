// The process-wide sums of StatementWork.
#include "indexlib/statement_work.h"

#include <sqlite3.h>

#include <atomic>

namespace vellix {
namespace {

// Adds the counts SQLite keeps per statement and per connection into five process-wide atomics,
// which are only ever added to and are copied out together as one struct.
std::atomic<std::uint64_t> steps{0};
std::atomic<std::uint64_t> fullScanSteps{0};
std::atomic<std::uint64_t> sorts{0};
std::atomic<std::uint64_t> pagesRead{0};
std::atomic<std::uint64_t> uses{0};

void Add(std::atomic<std::uint64_t>& sum, int count) noexcept {
  // A negative count cast to 64 bits would wrap: -1 would lower the sum by one.
  if (count > 0) sum.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
}

}  // namespace

StatementWork StatementWorkSoFar() noexcept {
  // The values fill the struct by position, so their order must match its fields. The five loads
  // are separate: a reading during another thread's count may include its use but not its steps.
  return {steps.load(std::memory_order_relaxed), fullScanSteps.load(std::memory_order_relaxed),
          sorts.load(std::memory_order_relaxed), pagesRead.load(std::memory_order_relaxed),
          uses.load(std::memory_order_relaxed)};
}

void CountStatementWork(sqlite3_stmt* statement) noexcept {
  if (statement == nullptr) return;
  Add(uses, 1);
  // The final 1 zeroes the counter as it is read: two runs of 40 steps add 40 and 40, not 40 and
  // 80.
  Add(steps, sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 1));
  Add(fullScanSteps, sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1));
  Add(sorts, sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_SORT, 1));
}

void CountPagesRead(sqlite3* connection) noexcept {
  if (connection == nullptr) return;
  int current = 0;
  int highest = 0;
  // SQLite reports cache misses in current; highest is only there because the call needs it.
  if (sqlite3_db_status(connection, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1) ==
      SQLITE_OK) {
    Add(pagesRead, current);
  }
}

}  // namespace vellix
