/*
 * Reads the clock in whole seconds; a failed read or earlier time gives 1.
 */
#include "platform/utc_clock.h"

#include <ctime>

namespace vellix {

std::int64_t UtcSecondsNow() noexcept {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 1) return 1;
  return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace vellix
