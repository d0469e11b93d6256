// Reading a decimal number the way the reference and summary texts are read.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellix {

// Skips leading white space (the blank and the characters 9 to 13), takes one optional "+" or "-",
// then reads decimal digits up to the first character that is not a digit; no digits read as 0.
// The result is the number modulo 2^32 (a negative number as its two's complement), so any count
// of digits is read without overflow and the low 8 or 16 bits are exactly those of the number
// written: callers keep only those ("257" read as a verse is 1).
std::uint32_t ReadNumber(std::string_view text) noexcept;

}  // namespace vellix
