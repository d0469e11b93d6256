// VerseRange: the first and last verse of a passage, and the parser that reads one from text.
#pragma once

#include <cstdint>
#include <string_view>

#include "scripture/inline_string.h"
#include "scripture/reference_value.h"

namespace vellix {

class VerseDecoder;

// A range is either empty (start = end = 0) or valid (both verses 1..31103, start <= end); Parse
// and SetBounds never leave anything in between.
class VerseRange {
 public:
  VerseRange() = default;
  VerseRange(VerseValue a, VerseValue b) { SetBounds(a, b); }

  void Clear();
  // Both valid: start the smaller, end the larger. Otherwise the empty range.
  void SetBounds(VerseValue a, VerseValue b);
  // Reads a verse ("Gen 1:1", "Jude 3"), a whole chapter ("Ps 119"), a whole book ("Gen"), or a
  // range written with "-" or "," ("Gen 1:1-5", "Gen 1:1,5", "Gen 50:1-Exod 1:5") whose end may
  // leave out the book, or book and chapter. Anything else gives the empty range.
  void Parse(std::string_view text);
  bool IsValid() const;
  std::uint16_t VerseCount() const;  // 0 for the empty range
  // The range as reference text in its shortest shape, its leading book name shortened when the
  // text is longer than `width`. The result may still be longer than the width.
  InlineString ToText(std::uint8_t width) const;
  // The same, decoding both ends through decoder: many ranges printed in Bible order decode fast.
  InlineString ToText(std::uint8_t width, VerseDecoder& decoder) const;
  // Appends the text ToText gives when it fits the width, never shortened, to text.
  void AppendText(InlineString& text, VerseDecoder& decoder) const;

  VerseValue start;
  VerseValue end;

 private:
  void ParseRangeForm(std::string_view text, std::size_t separator);
  void ParseSingleForm(std::string_view text);
};

}  // namespace vellix
