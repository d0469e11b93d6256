// How the exported functions narrow their 16-bit arguments.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/low_byte.h"

namespace vellix {

// A caller's text; NULL reads as the empty text.
inline std::string_view CallerText(const char *text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace vellix
