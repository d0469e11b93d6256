#include "text/quoted_text.h"

namespace vellix::cli {

std::string QuotedText(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const std::string_view shown = text.substr(0, kQuotedTextLimit);
  std::string quoted = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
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
  }
  quoted += '"';
  if (shown.size() < text.size()) {
    quoted += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return quoted;
}

}  // namespace vellix::cli
