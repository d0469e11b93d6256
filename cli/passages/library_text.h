// The library's text-returning exports as strings. GET_BOOK and GET_RANGE_ABBREV write no
// terminating zero, so each call gets a zero-filled buffer of width + 1 bytes.
#ifndef VELLIX_CLI_PASSAGES_LIBRARY_TEXT_H
#define VELLIX_CLI_PASSAGES_LIBRARY_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "passages/verse_numbering.h"

namespace vellix::cli {

// The width at which no reference text or book name is shortened.
inline constexpr std::uint16_t kFullWidth = 255;

// GET_RANGE_ABBREV: the normalised reference, fitted to width; empty when ref names no passage.
std::string RangeAbbreviation(std::string_view ref, std::uint16_t width);
// GET_BOOK: the form of the book's name chosen for width.
std::string BookName(std::uint16_t book, std::uint16_t width);
// GETREFTEXT: the text of one verse, such as Genesis 1:1; empty when the verse does not exist.
std::string VerseText(const VerseTriple& verse);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PASSAGES_LIBRARY_TEXT_H
