// What a reference text names, read through the library's reference exports: the normalised text
// and the first and last verse as book, chapter and verse and as VerseIndex.
#ifndef VELLIX_CLI_PASSAGES_PASSAGE_LOOKUP_H
#define VELLIX_CLI_PASSAGES_PASSAGE_LOOKUP_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "passages/verse_numbering.h"

namespace vellix::cli {

struct PassageVerse {
  VerseTriple position;
  VerseIndex index = 0;
  std::string text;  // GETREFTEXT of the verse, such as Genesis 1:1
};

struct Passage {
  std::string text;  // GET_RANGE_ABBREV of the reference at the width asked for
  PassageVerse first, last;
};

// nullopt when ref names no passage. Throws std::runtime_error when the library's answers do not
// agree with one another (a fault of the library, not of the text).
std::optional<Passage> LookUpPassage(std::string_view ref, std::uint16_t width,
                                     const VerseNumbering& numbering);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PASSAGES_PASSAGE_LOOKUP_H
