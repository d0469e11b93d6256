// Well-formed UTF-8, as the JSON writer escapes it and messages show it.
#ifndef VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H
#define VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// The code point of the well-formed UTF-8 sequence at text[at] (a lead byte of 0x80 or more) and
// its length in bytes; length 0 when the bytes there are no such sequence (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value above U+10FFFF).
struct Utf8Sequence {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at);

// Whether every byte of 0x80 or more in text is part of a well-formed sequence, as above.
bool IsWellFormedUtf8(std::string_view text);

// The UTF-8 of text read byte for byte as Windows-1252, as the library reads a note text that is
// no UTF-8 (the five bytes Windows-1252 leaves undefined read as the C1 controls of their value).
// starts receives text.size() + 1 offsets: where the character of each byte of text begins in the
// result, and last the result's length, so that a byte range of text maps onto the result.
std::string Windows1252AsUtf8(std::string_view text, std::vector<std::uint32_t>& starts);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_UNICODE_SEQUENCE_H
