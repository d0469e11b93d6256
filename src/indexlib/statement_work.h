// StatementWork: what the SQLite statements of this process have done, summed over every use of
// every statement of every note file. The cost tests read it before and after a call to learn the
// work the call did, in units a busy machine cannot change (steps of SQLite's virtual machine, not
// time); the benchmarks report it beside their times.
#pragma once

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace vellix {

struct StatementWork {
  std::uint64_t steps = 0;          // virtual-machine steps (SQLITE_STMTSTATUS_VM_STEP)
  std::uint64_t fullScanSteps = 0;  // steps forward through a table without a seek
  std::uint64_t sorts = 0;          // sorts a statement made to answer in its order
  std::uint64_t pagesRead = 0;      // pages read from a file, not found in a page cache
  std::uint64_t uses = 0;           // uses of a statement: each bind, steps and reset is one
};

// The sums so far. Safe from any thread; a call's work is the difference of two readings made
// around it on a thread that nothing else uses the library from meanwhile.
StatementWork StatementWorkSoFar() noexcept;

// Adds what statement has done since it was last counted, and restarts its counters. Every use
// of a statement ends here (StatementUse), so nothing is counted twice.
void CountStatementWork(sqlite3_stmt* statement) noexcept;
// Adds the pages the connection has read from its file since it was last counted (at the end of
// each transaction), and restarts its counter.
void CountPagesRead(sqlite3* connection) noexcept;

}  // namespace vellix
