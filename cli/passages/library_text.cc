/*
 * Copies the texts that the library writes into a buffer or returns by pointer into strings of the
 * program's own.
 */
#include "passages/library_text.h"

#include <algorithm>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The text up to the first zero byte of a zero-filled buffer.
std::string TextOf(const std::vector<char>& buffer) {
  return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

}  // namespace

std::string RangeAbbreviation(std::string_view ref, std::uint16_t width) {
  const std::string terminated(ref);
  // With width 20 the buffer has 21 bytes and the library is told 20, so a text that fills the
  // width still has a zero after it for TextOf to find.
  std::vector<char> buffer(std::size_t{width} + 1, '\0');
  GET_RANGE_ABBREV(buffer.data(), width, terminated.c_str());
  return TextOf(buffer);
}

std::string BookName(std::uint16_t book, std::uint16_t width) {
  std::vector<char> buffer(std::size_t{width} + 1, '\0');
  GET_BOOK(buffer.data(), width, book);
  return TextOf(buffer);
}

std::string VerseText(const VerseTriple& verse) {
  const VerseRefRecord record{verse.book, verse.chapter, verse.verse};
  const char* text = GETREFTEXT(&record);
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace vellix::cli
