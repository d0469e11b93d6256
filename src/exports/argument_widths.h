// How the exported functions narrow their 16-bit arguments.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellix {

// Book, chapter, verse and width arguments count only their low 8 bits: 257 reads as 1.
constexpr std::uint8_t LowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value); }

// A caller's text; NULL reads as the empty text.
inline std::string_view CallerText(const char *text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace vellix
