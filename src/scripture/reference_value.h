// Value objects that hold one book number or one VerseIndex and know how to test, print, set and
// read it. They are cheap: created on the stack, copied by value, holding only the number.
#pragma once

#include <cstdint>
#include <string_view>

#include "scripture/inline_string.h"
#include "scripture/scripture_limits.h"

namespace vellix {

class ReferenceValue {
 public:
  ReferenceValue() = default;
  explicit ReferenceValue(std::uint16_t v) : value(v) {}
  ReferenceValue(const ReferenceValue&) = default;
  ReferenceValue& operator=(const ReferenceValue&) = default;
  virtual ~ReferenceValue() = default;

  virtual InlineString Text() const;                // the empty text
  virtual bool IsValid() const;                     // always true
  virtual std::uint16_t Set(std::uint16_t v);       // stores v unchanged
  virtual void SetFromText(std::string_view text);  // stores 0

  std::uint16_t Value() const { return value; }

 protected:
  std::uint16_t value = 0;
};

// A book number. Only the low 8 bits of the value are looked at, so 257 counts as Genesis.
class BookValue : public ReferenceValue {
 public:
  BookValue() = default;
  // A number outside 1..66 gives the none value 0.
  explicit BookValue(BookNumber book);

  InlineString Text() const override;                // the full name; empty when not 1..66
  bool IsValid() const override;                     // low 8 bits in 1..66
  std::uint16_t Set(std::uint16_t v) override;       // v when its low 8 bits are 1..66, else 0
  void SetFromText(std::string_view text) override;  // the first book the text names, or 0

  VerseIndex LastVerseIndex() const;  // 0 when not valid
};

// A VerseIndex: 1..31103, or 0 for none.
class VerseValue : public ReferenceValue {
 public:
  VerseValue() = default;
  // Stores the index unchanged; callers pass a result of the verse arithmetic, valid or 0.
  explicit VerseValue(VerseIndex index) : ReferenceValue(index) {}

  InlineString Text() const override;                // "Genesis 1:1"; " 0" when not valid
  bool IsValid() const override;                     // 1..31103
  std::uint16_t Set(std::uint16_t v) override;       // v when 1..31103, else 0
  void SetFromText(std::string_view text) override;  // the single reference in the text, or 0

  BookNumber Book() const;        // 0 when not valid
  ChapterNumber Chapter() const;  // 0 when not valid
  VerseNumber Verse() const;      // 0 when not valid
};

}  // namespace vellix
