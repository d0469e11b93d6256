// StaticTextBuffer: the 50-byte text areas that some functions return a pointer to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "reftext/reference_width.h"

namespace vellix {

// Each Fill zeroes all 50 bytes and copies at most kReferenceTextWidth (20) characters, so the
// buffer always holds a terminated reference text. The text stays until the next Fill.
class StaticTextBuffer {
 public:
  static constexpr std::size_t kSize = 50;
  static constexpr std::size_t kMaxCharacters = kReferenceTextWidth;

  const char* Fill(std::string_view text) {
    std::fill(std::begin(bytes), std::end(bytes), '\0');
    text.copy(bytes, std::min(text.size(), kMaxCharacters));
    return bytes;
  }

 private:
  char bytes[kSize] = {};
};

}  // namespace vellix
