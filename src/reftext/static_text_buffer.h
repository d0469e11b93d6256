// StaticTextBuffer: the 50-byte text areas that some functions return a pointer to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vellix {

// Each Fill zeroes all 50 bytes and copies at most 20 characters, so the buffer always holds a
// terminated text of at most 20 characters. The text stays until the next Fill.
class StaticTextBuffer {
 public:
  static constexpr std::size_t kSize = 50;
  static constexpr std::size_t kMaxCharacters = 20;

  const char* Fill(std::string_view text) {
    std::fill(std::begin(bytes), std::end(bytes), '\0');
    text.copy(bytes, std::min(text.size(), kMaxCharacters));
    return bytes;
  }

 private:
  char bytes[kSize] = {};
};

}  // namespace vellix
