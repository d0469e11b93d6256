// Exported entry points of the scripture tables: chapter and verse counts, book names.
#include <algorithm>
#include <string_view>

#include "exports/argument_widths.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT uint16_t NUMOFCHAPTERS(uint16_t book) {
  return TheVersification().ChaptersInBook(LowByte(book));
}

VX_EXPORT uint16_t NUMOFVERSES(uint16_t book, uint16_t chapter) {
  return TheVersification().VersesInChapter(LowByte(book), LowByte(chapter));
}

// The name is chosen for the width's low byte but copied up to the whole 16-bit width, without a
// terminating zero; nothing is written for a book outside 1..66.
VX_EXPORT void GET_BOOK(char *buffer, uint16_t width, uint16_t book) {
  if (buffer == nullptr) return;
  const std::string_view name = TheBookTable().BookNameForWidth(LowByte(book), LowByte(width));
  name.copy(buffer, std::min<std::size_t>(width, name.size()));
}

}  // extern "C"
