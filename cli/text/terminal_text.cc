/*
 * Makes control bytes visible and decides whether output gets highlighting, from the user's
 * choice, the descriptor and the environment.
 */
#include "text/terminal_text.h"

#include <unistd.h>

namespace vellix::cli {

std::string PrintableText(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string printable;
  printable.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The escape byte comes out as \x1b. A backslash in the text is not doubled, so the result is
    // for display and cannot be reversed.
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
      printable += "\\x";
      printable += kHexDigits[byte >> 4];
      printable += kHexDigits[byte & 0xf];
    } else {
      printable += c;
    }
  }
  return printable;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool HighlightWanted(int fd, const EnvironmentLookup& environment) {
  if (!IsTerminal(fd)) return false;
  // Any non-empty value counts, even "0".
  if (!environment("NO_COLOR").value_or("").empty()) return false;
  return environment("TERM").value_or("") != "dumb";
}

bool ColorWanted(std::string_view choice, int fd, const EnvironmentLookup& environment) {
  // Decided before the descriptor is looked at, so it also colours a pipe and overrides NO_COLOR.
  if (choice == "always") return true;
  if (choice == "never") return false;
  return HighlightWanted(fd, environment);
}

}  // namespace vellix::cli
