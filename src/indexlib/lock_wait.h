// LockWait: the pauses of a wait for a lock that another process holds, bounded by a deadline.
#pragma once

#include <chrono>

namespace vellix {

// How it works: each Pause() sleeps twice as long as the one before, from 50 microseconds up to
// 1 ms, and never past the deadline. A lock let go soon is taken soon, and a long wait costs at
// most about a thousand tries a second. SQLite's own busy timeout sleeps up to 100 ms between
// tries, so a waiter misses every moment the lock is free that is shorter than that, and writers
// that commit and begin again at once can keep it waiting until its time runs out.
class LockWait {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LockWait(Clock::time_point deadline) noexcept : deadline(deadline) {}
  // A wait of milliseconds from now (none when it is 0 or less).
  static LockWait For(int milliseconds) noexcept {
    return LockWait(Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds));
  }

  // Sleeps the next pause; false, without sleeping, once the deadline has passed.
  bool Pause() noexcept;
  // The whole milliseconds left until the deadline, 0 once it has passed.
  int MillisLeft() const noexcept;

 private:
  Clock::time_point deadline;
  std::chrono::microseconds pause{50};
};

}  // namespace vellix
