// NoteFileCode: the code that names an open note file in requests and lists, in a field of 4
// characters and a terminating zero.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vellix {

class NoteFileCode {
 public:
  static constexpr std::size_t kMaxLength = 4;

  // Empty, or the code. A text longer than kMaxLength is not a code: the field is then left empty,
  // never cut, so no lookup reaches a file under a code it does not carry.
  bool Assign(std::string_view code) noexcept {
    field.fill('\0');
    if (code.size() > kMaxLength) return false;
    code.copy(field.data(), code.size());
    return true;
  }
  void Clear() noexcept { field.fill('\0'); }

  std::string_view View() const noexcept { return std::string_view(field.data()); }
  bool empty() const noexcept { return field[0] == '\0'; }
  const char* c_str() const noexcept { return field.data(); }

 private:
  std::array<char, kMaxLength + 1> field{};
};

}  // namespace vellix
