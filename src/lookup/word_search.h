// VxSearchWords: the notes whose words match a query, through each file's word index, within a
// passage and a set, in Bible order or ranked, page by page, with the offsets of every match.
#pragma once

#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

VxHandle SearchWords(std::string_view query, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes, std::uint32_t maxHits,
                     VxWordPosition* position);

}  // namespace vellix
