/*
 * Decodes UTF-8 one sequence at a time, checks whole texts with that decoder, and turns
 * Windows-1252 bytes into UTF-8. A failed decode is a length of 0, so a caller must test the
 * length before stepping on by it, or its loop would never advance. The Windows-1252 conversion
 * works apart from the decoder and has no failing input, since each byte maps to a code point.
 */
#include "text/unicode_sequence.h"

namespace vellix::cli {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

}  // namespace

// at must be below text.size(), because the lead byte is read before any length is checked.
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0, smallest = 0;
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of values below 0x80.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
  } else {
    return {};
  }
  // Tested before the loop, so that text[at + i] stays inside the text.
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return {};
    // Each continuation byte adds six low bits: c3 a9 starts as 3 and becomes 0xe9.
    codePoint = (codePoint << 6) | (byte & 0x3fu);
  }
  // The lead byte alone does not rule these out: e0 80 80 gives 0, below 0x800, and f4 90 80 80
  // gives 0x110000.
  if (codePoint < smallest || codePoint > 0x10ffff) return {};
  if (codePoint >= 0xd800 && codePoint <= 0xdfff) return {};
  return {codePoint, length};
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = DecodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

namespace {

// The code points of the bytes 0x80 to 0x9F in Windows-1252; the rest of 0xA0 to 0xFF are
// Latin-1's, the byte's own value.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

}  // namespace

std::string Windows1252AsUtf8(std::string_view text, std::vector<std::uint32_t>& starts) {
  std::string utf8;
  utf8.reserve(text.size() * 2);
  starts.clear();
  starts.reserve(text.size() + 1);
  for (const char byte : text) {
    starts.push_back(static_cast<std::uint32_t>(utf8.size()));
    const auto value = static_cast<unsigned char>(byte);
    const std::uint32_t c = value >= 0x80 && value < 0xa0 ? kWindows1252High[value - 0x80] : value;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xc0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      // Three bytes are enough, as no table value exceeds 0xffff: byte 0x80 becomes 0x20ac,
      // written e2 82 ac.
      utf8 += static_cast<char>(0xe0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  starts.push_back(static_cast<std::uint32_t>(utf8.size()));
  return utf8;
}

}  // namespace vellix::cli
