// Texts of the library and of notes as vellix shows them on a terminal or in a pipe.
#ifndef VELLIX_CLI_TEXT_TERMINAL_TEXT_H
#define VELLIX_CLI_TEXT_TERMINAL_TEXT_H

#include <string>
#include <string_view>

#include "process/environment.h"

namespace vellix::cli {

// The text with every control byte but the tab (0x00 to 0x1f, 0x7f) written as \xNN, so no text
// can move the cursor or change the terminal; every other byte (UTF-8 included) stays.
std::string PrintableText(std::string_view text);

// Whether the descriptor is a terminal.
bool IsTerminal(int fd);

// Whether output to the descriptor may be highlighted: a terminal, TERM not "dumb", and NO_COLOR
// unset or empty (the convention by which a user turns colours off).
bool HighlightWanted(int fd, const EnvironmentLookup& environment);

// The --color choice: "always" and "never" decide; "auto" is HighlightWanted.
bool ColorWanted(std::string_view choice, int fd, const EnvironmentLookup& environment);

// The escape sequences that start and end a highlighted match.
inline constexpr std::string_view kHighlightStart = "\x1b[1;31m";
inline constexpr std::string_view kHighlightEnd = "\x1b[0m";

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_TERMINAL_TEXT_H
