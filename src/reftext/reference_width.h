// The width every reference text the library hands out is fitted to.
#pragma once

#include <cstdint>

namespace vellix {

// GETREFTEXT, the note list's entries, a note key's text and a search hit's reference are fitted
// to 20 characters (a longer book name is shortened first).
inline constexpr std::uint8_t kReferenceTextWidth = 20;

}  // namespace vellix
