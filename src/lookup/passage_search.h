// VxSearchNotes and VxSearchNotesPage: every note holding a text, or several words, within a
// passage and a set, in Bible order, whole or page by page, read in steps with Should_I_Quit asked
// between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// How many notes of a file one step reads inside one read transaction before the search asks
// Should_I_Quit; a page begins with steps of its own size (a page of 10 hits reads 11 notes at
// first) and doubles them up to this.
inline constexpr std::size_t kSearchStepNotes = 200;

// VxSearchNotes and VxSearchNotesPage as the public header describes them.
VxHandle SearchNotes(std::string_view text, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes);
VxHandle SearchNotesPage(std::string_view text, std::string_view passage, std::string_view code,
                         std::uint16_t flags, std::uint32_t textBytes, std::uint32_t maxHits,
                         VxSearchPosition* position);

}  // namespace vellix
