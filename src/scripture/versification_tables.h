// The two count tables behind the Versification. Only versification.cc reads or writes them.
#pragma once

#include <cstdint>

#include "scripture/scripture_limits.h"

namespace vellix::detail {

// As stored: plain counts. After the one Versification is constructed: running totals.
extern std::uint16_t chapterRunningTotals[kBookCount + 1];
extern std::uint16_t verseRunningTotals[kChapterCount + 1];

}  // namespace vellix::detail
