// VxSearchNotes: every note holding a text, or several words, within a passage and a set, in Bible
// order, read in steps with Should_I_Quit asked between them.
#pragma once

#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// How many notes of a file one step reads inside one read transaction before the search asks
// Should_I_Quit.
inline constexpr std::size_t kSearchStepNotes = 200;

// VxSearchNotes as the public header describes it.
VxHandle SearchNotes(std::string_view text, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes);

}  // namespace vellix
