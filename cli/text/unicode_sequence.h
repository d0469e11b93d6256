// Well-formed UTF-8, as the JSON writer escapes it and messages show it.
#ifndef VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H
#define VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vellix::cli {

// The code point of the well-formed UTF-8 sequence at text[at] (a lead byte of 0x80 or more) and
// its length in bytes; length 0 when the bytes there are no such sequence (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value above U+10FFFF).
struct Utf8Sequence {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H
