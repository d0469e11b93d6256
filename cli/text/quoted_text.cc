#include "text/quoted_text.h"

#include "text/unicode_sequence.h"

namespace vellix::cli {

std::string QuotedText(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  // The C1 controls (U+0080 to U+009F) act on a terminal as the bytes below 0x20 do.
  constexpr std::uint32_t kFirstShownCodePoint = 0xa0;
  std::string quoted = "\"";
  std::size_t at = 0;
  while (at < text.size() && at < kQuotedTextLimit) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const Utf8Sequence sequence = DecodeUtf8(text, at);
      if (sequence.length != 0 && sequence.codePoint >= kFirstShownCodePoint) {
        // A character is shown whole or, past the limit, not at all.
        if (at + sequence.length > kQuotedTextLimit) break;
        quoted.append(text.substr(at, sequence.length));
        at += sequence.length;
        continue;
      }
    }
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHexDigits[byte >> 4];
      quoted += kHexDigits[byte & 0xf];
    }
    ++at;
  }
  quoted += '"';
  if (at < text.size()) quoted += "... (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

}  // namespace vellix::cli
