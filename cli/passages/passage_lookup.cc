#include "passages/passage_lookup.h"

#include <stdexcept>

#include "passages/library_text.h"
#include "text/quoted_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The separator that the normalised text puts between the two ends of a range across books.
constexpr std::string_view kBookSeparator = " - ";

struct RangeValues {
  VerseTriple first;
  std::uint16_t endChapter = 0, endVerse = 0;
};

RangeValues RangeValuesOf(const std::string& ref) {
  RangeValues values;
  GET_RANGE_VALUES(ref.c_str(), &values.first.book, &values.first.chapter, &values.first.verse,
                   &values.endChapter, &values.endVerse);
  return values;
}

[[noreturn]] void ThrowDisagreement(std::string_view ref, const std::string& what) {
  throw std::runtime_error("the library's answers for " + QuotedText(ref) + " disagree: " + what);
}

// GET_RANGE_VALUES does not give the book of the last verse. The normalised full text of a range
// across books ends in " - " and the text of its last verse (Genesis 50:1 - Exodus 1:5), whose book
// BOOKNUM reads; any other range ends in the book it starts in.
std::uint16_t EndBookOf(std::string_view ref, const RangeValues& values) {
  const std::string fullText = RangeAbbreviation(ref, kFullWidth);
  const std::size_t separator = fullText.find(kBookSeparator);
  if (separator == std::string::npos) return values.first.book;
  const std::string endText = fullText.substr(separator + kBookSeparator.size());
  const RangeValues end = RangeValuesOf(endText);
  if (end.first.chapter != values.endChapter || end.first.verse != values.endVerse) {
    ThrowDisagreement(
        ref, "its normalised text " + QuotedText(fullText) + " does not end in the last verse");
  }
  return end.first.book;
}

PassageVerse VerseAt(const VerseTriple& position, const VerseNumbering& numbering) {
  return {position, numbering.IndexOf(position), VerseText(position)};
}

}  // namespace

std::optional<Passage> LookUpPassage(std::string_view ref, std::uint16_t width,
                                     const VerseNumbering& numbering) {
  const std::string terminated(ref);
  const RangeValues values = RangeValuesOf(terminated);
  if (values.first.book == 0) return std::nullopt;

  Passage passage;
  passage.text = RangeAbbreviation(ref, width);
  passage.first = VerseAt(values.first, numbering);
  passage.last = VerseAt({EndBookOf(ref, values), values.endChapter, values.endVerse}, numbering);
  if (passage.first.index == 0 || passage.last.index < passage.first.index) {
    ThrowDisagreement(ref, "its first and last verse do not form a passage");
  }
  return passage;
}

}  // namespace vellix::cli
