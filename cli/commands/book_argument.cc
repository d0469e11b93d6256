/*
 * Turns the BOOK text of a command into a book number: text that ParseDecimal accepts is checked
 * against the numbering, other text goes to BOOKNUM, and a refusal comes back as book 0 with its
 * reason.
 */
#include "commands/book_argument.h"

#include "text/decimal_number.h"
#include "text/quoted_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {

BookArgument ReadBookArgument(std::string_view text, const VerseNumbering& numbering) {
  if (const std::optional<std::uint64_t> number = ParseDecimal(text)) {
    // The library reads a book number modulo 256; here 257 is no book, not Genesis.
    if (numbering.IsBook(*number)) return {static_cast<std::uint16_t>(*number), {}};
    return {0, "there is no book " + std::string(text) + "; books are numbered 1 to " +
                   std::to_string(numbering.BookCount())};
  }
  // BOOKNUM takes a C string and a string_view need not end in a null byte, so it gets a copy.
  const std::string terminated(text);
  const std::uint16_t book = BOOKNUM(terminated.c_str());
  if (numbering.IsBook(book)) return {book, {}};
  return {0, QuotedText(text) + " names no book"};
}

}  // namespace vellix::cli
