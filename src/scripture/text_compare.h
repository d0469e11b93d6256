// The process-wide case mode of text comparison, and the comparisons that follow it.
//
// Book names are matched without regard to case; the text search decides per call. The mode is one
// setting for the whole process, as the notes code relies on: whoever sets it last decides how the
// next comparison runs. Without regard to case only the letters a-z and A-Z fold; every other byte
// compares by its value.
#pragma once

#include <cstddef>
#include <string_view>

namespace vellix {

enum class CaseMode { kIgnoreCase, kMatchCase };

void SetCaseMode(CaseMode mode) noexcept;
CaseMode CurrentCaseMode() noexcept;

// A-Z to a-z; every other byte unchanged.
constexpr char FoldCase(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// a-z to A-Z; every other byte unchanged.
constexpr char UpperCase(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the two texts are equal under the current case mode.
bool TextEquals(std::string_view a, std::string_view b) noexcept;
// The position of the first occurrence of `needle` in `haystack` under the current case mode, or
// std::string_view::npos. An empty needle is found at 0.
std::size_t TextFind(std::string_view haystack, std::string_view needle) noexcept;

}  // namespace vellix
