// A user's text as it appears in a message on standard error: in double quotes, a character of
// UTF-8 as it is, every other byte that is not printable ASCII written as \xNN (so no text can move
// the cursor or change the terminal), and a long text cut short with its length given.
#ifndef VELLIX_CLI_TEXT_QUOTED_TEXT_H
#define VELLIX_CLI_TEXT_QUOTED_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vellix::cli {

inline constexpr std::size_t kQuotedTextLimit = 60;  // bytes of the text shown before cutting

// "Gen 1:1" for Gen 1:1; "a\"b" for a"b; "\x01" for the byte 1; "\xe9" for a byte 0xe9 that is no
// UTF-8; "λ" for λ; "AAA..."... (70000 bytes) for a long text.
std::string QuotedText(std::string_view text);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_QUOTED_TEXT_H
