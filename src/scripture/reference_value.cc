// The virtual operations of the book and verse value objects.
#include "scripture/reference_value.h"

#include "common/low_byte.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {

// Each object holds one 16-bit number, with 0 for none. The base operations take any number as it
// comes, while the overrides ask the shared book table and versification each time, so both must
// be built before these are used. Input that fails a test is stored as 0, not reported.
InlineString ReferenceValue::Text() const { return InlineString(); }
bool ReferenceValue::IsValid() const { return true; }
std::uint16_t ReferenceValue::Set(std::uint16_t v) { return value = v; }
void ReferenceValue::SetFromText(std::string_view /*text*/) { value = 0; }

BookValue::BookValue(BookNumber book)
    : ReferenceValue(TheVersification().IsValidBook(book) ? book : kNoBook) {}

InlineString BookValue::Text() const {
  return InlineString(TheBookTable().BookName(LowByte(value), 0));
}

bool BookValue::IsValid() const { return TheVersification().IsValidBook(LowByte(value)); }

std::uint16_t BookValue::Set(std::uint16_t v) {
  // The test sees the low byte but all of v is stored: 257 passes and Value() returns 257, while
  // 256 has low byte 0 and stores 0.
  return value = TheVersification().IsValidBook(LowByte(v)) ? v : 0;
}

void BookValue::SetFromText(std::string_view text) { value = TheBookTable().BookFromName(text); }

VerseIndex BookValue::LastVerseIndex() const {
  return IsValid() ? TheVersification().LastVerseOfBook(LowByte(value)) : kNoVerse;
}

InlineString VerseValue::Text() const { return TheVersification().ReferenceText(value); }

bool VerseValue::IsValid() const { return TheVersification().IsValidVerse(value); }

std::uint16_t VerseValue::Set(std::uint16_t v) {
  return value = TheVersification().IsValidVerse(v) ? v : kNoVerse;
}

void VerseValue::SetFromText(std::string_view text) {
  // A failed parse replaces the earlier value: "Genesis 1" names a whole chapter, so it stores 0.
  value = TheVersification().ParseReference(text);
}

BookNumber VerseValue::Book() const { return TheVersification().BookOf(value); }

ChapterNumber VerseValue::Chapter() const {
  const Versification& v = TheVersification();
  return v.IsValidVerse(value) ? v.ChapterOf(value, v.BookOf(value)) : kNoChapter;
}

VerseNumber VerseValue::Verse() const { return TheVersification().VerseOf(value); }

}  // namespace vellix
