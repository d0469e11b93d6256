/*
 * Decodes one UTF-8 sequence strictly, answering length 0 for whatever is malformed.
 */
#include "text/unicode_sequence.h"

namespace vellix::cli {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

}  // namespace

Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0, smallest = 0;
  // 0xc0 and 0xc1 could only begin overlong forms, and bytes above 0xf4 only values past U+10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
  } else {
    return {};
  }
  // Needs at within the text, or the subtraction wraps.
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return {};
    // For the bytes ce bb the lead leaves 0x0e, and (0x0e << 6) | 0x3b is 0x3bb, λ.
    codePoint = (codePoint << 6) | (byte & 0x3fu);
  }
  // The lead byte alone does not settle this: e0 80 80 is overlong, and f4 90 80 80 gives
  // 0x110000.
  if (codePoint < smallest || codePoint > 0x10ffff) return {};
  if (codePoint >= 0xd800 && codePoint <= 0xdfff) return {};
  return {codePoint, length};
}

}  // namespace vellix::cli
