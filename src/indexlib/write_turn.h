// WriteTurn: the turn of one write transaction among this library's writers of a note file, in
// every process, taken before BEGIN IMMEDIATE so that writers begin in the order they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "indexlib/lock_wait.h"

namespace vellix {

// Why: SQLite's lock keeps no queue. A writer that finds the file locked sleeps and tries again,
// so a writer that commits and begins again at once (a host saving in a loop) has the lock back
// before any waiter wakes, and a steady stream of such writers can keep one waiting until its
// wait runs out.
//
// How it works: the writers of one note file join a queue kept as read locks (open file
// description locks, fcntl F_OFD_SETLK) in the folder that holds the file (after symbolic
// links), one byte per writer in a range of the folder's lock space that belongs to the file:
// the byte of its ticket, the moment it joined (CLOCK_MONOTONIC, the same clock in every
// process). A writer waits, with the pauses of LockWait, until no ticket from before its own is
// held, then takes SQLite's lock itself and leaves the queue, so the next one waits for that
// lock alone and every later writer, the one that just committed among them, waits behind it.
// The locks are on the folder, never on the note file: closing a descriptor of the note file
// would drop every lock SQLite holds on it in this process. The locks go when the writer leaves
// or its process ends.
//
// A writer waits for as long as the queue moves: up to waitMillis for the writers before it to
// become fewer and, once none is left, up to waitMillis for SQLite's lock; kWaitsInAll times
// waitMillis in all. So a writer behind many slow ones is served, and one behind a writer that
// does not move (stopped, or waiting for a lock that another program keeps) stops waiting for it
// after waitMillis and tries SQLite's lock once. A ticket taken longer ago than a writer waits in
// all is passed over: its writer should have given up, so it is stopped (a suspended process),
// and it holds the others up no longer than that.
//
// Where the queue cannot be kept (the folder cannot be opened for reading, a file system
// without these locks), the writer does without it and takes SQLite's lock as it comes.
class WriteTurn {
 public:
  // How many times its wait a writer waits in all.
  static constexpr int kWaitsInAll = 3;

  // Joins the queue of the note file at path and waits for the turn, as said above.
  WriteTurn(const std::string& path, int waitMillis) noexcept;
  ~WriteTurn();  // leaves the queue
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

  // The milliseconds left of the wait, for SQLite's lock (0 once it has run out).
  int MillisLeft() const noexcept { return wait.MillisLeft(); }

 private:
  // The tickets held that were taken before this one and within the wait in all of now, up to a
  // few dozen.
  std::size_t WritersBefore() const noexcept;

  LockWait wait;                         // the wait in progress
  LockWait::Clock::time_point waitsEnd;  // the end of the wait in all
  std::uint64_t allMicros = 0;           // the wait in all
  int folder = -1;           // the folder's descriptor, which holds the ticket; -1 without a queue
  std::uint64_t range = 0;   // the start of the file's range of tickets
  std::uint64_t joined = 0;  // CLOCK_MONOTONIC microseconds when this writer joined
  std::uint64_t ticket = 0;  // joined within the range
};

}  // namespace vellix
