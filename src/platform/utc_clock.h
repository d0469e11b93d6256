// The time of day the library stamps changes with.
#pragma once

#include <cstdint>

namespace vellix {

// Seconds since 1970-01-01 00:00 UTC, from the system's real-time clock; at least 1, so that 0
// stays free to mean a time that is not known.
std::int64_t UtcSecondsNow() noexcept;

}  // namespace vellix
