// How a 16-bit book, chapter, verse or width argument is narrowed wherever it enters the tables.
#pragma once

#include <cstdint>

namespace vellix {

// Only the low 8 bits count: 257 reads as 1.
constexpr std::uint8_t LowByte(std::uint16_t value) noexcept {
  return static_cast<std::uint8_t>(value);
}

}  // namespace vellix
