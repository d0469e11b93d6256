// The pauses of a bounded wait for another process's lock.
#include "indexlib/lock_wait.h"

#include <algorithm>
#include <thread>

namespace vellix {

namespace {
constexpr std::chrono::microseconds kLongestPause{1000};
}  // namespace

bool LockWait::Pause() noexcept {
  const Clock::time_point now = Clock::now();
  if (now >= deadline) return false;
  // The last sleep is cut to end at the deadline and still returns true, so the caller gets one
  // more try.
  std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
  // 800 doubles to 1600 and is cut to 1000.
  pause = std::min(pause * 2, kLongestPause);
  return true;
}

int LockWait::MillisLeft() const noexcept {
  const Clock::time_point now = Clock::now();
  if (now >= deadline) return 0;
  // The cast truncates: with 900 microseconds left this gives 0, though Pause() would still sleep.
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
}

}  // namespace vellix
