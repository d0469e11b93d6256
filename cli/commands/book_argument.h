// The BOOK argument of the book commands: a number (digits only), or a name or reference whose
// book BOOKNUM gives (Gen, 1 John, Song of Solomon 2:1).
#ifndef VELLIX_CLI_COMMANDS_BOOK_ARGUMENT_H
#define VELLIX_CLI_COMMANDS_BOOK_ARGUMENT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "passages/verse_numbering.h"

namespace vellix::cli {

struct BookArgument {
  std::uint16_t book = 0;  // 0 when the argument names no book
  std::string problem;     // why not, for standard error
};

BookArgument ReadBookArgument(std::string_view text, const VerseNumbering& numbering);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_BOOK_ARGUMENT_H
