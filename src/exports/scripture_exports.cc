// Exported entry points of the scripture tables and the reference text: chapter and verse counts,
// book names, normalising, printing and taking references apart. None of them fails: an argument
// outside the tables gives zeros or an empty text.
#include <algorithm>
#include <string_view>

#include "common/low_byte.h"
#include "exports/call_guard.h"
#include "reftext/reference_width.h"
#include "reftext/static_text_buffer.h"
#include "reftext/verse_range.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

namespace {

// The text GETREFTEXT returns; it stays until the next call.
StaticTextBuffer referenceText;

VerseRange ParsedRange(const char *ref) {
  VerseRange range;
  range.Parse(CallerText(ref));
  return range;
}

void Store(uint16_t *out, uint16_t value) {
  if (out != nullptr) *out = value;
}

}  // namespace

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

// A reference that names no passage stores a single zero byte, whatever the width. Otherwise the
// text is fitted to the width's low byte and copied up to the whole 16-bit width, without a
// terminating zero.
VX_EXPORT void GET_RANGE_ABBREV(char *out, uint16_t width, const char *ref) {
  if (out == nullptr) return;
  const VerseRange range = ParsedRange(ref);
  if (!range.IsValid()) {
    out[0] = '\0';
    return;
  }
  const InlineString text = range.ToText(LowByte(width));
  text.View().copy(out, std::min<std::size_t>(width, text.size()));
}

VX_EXPORT const char *GETREFTEXT(const VerseRefRecord *rec) {
  VerseIndex index = kNoVerse;
  if (rec != nullptr) {
    index = TheVersification().VerseIndexOf(LowByte(rec->book), LowByte(rec->chapter),
                                            LowByte(rec->verse));
  }
  return referenceText.Fill(TheVersification().ReferenceTextForWidth(index, kReferenceTextWidth));
}

VX_EXPORT uint16_t BOOKNUM(const char *ref) {
  const VerseRange range = ParsedRange(ref);
  return BookValue(TheVersification().BookOf(range.start.Value())).Value();
}

VX_EXPORT uint16_t GET_RANGE_VALUES(const char *ref, uint16_t *book, uint16_t *startChapter,
                                    uint16_t *startVerse, uint16_t *endChapter,
                                    uint16_t *endVerse) {
  // Decode gives book, chapter and verse of a valid verse and zeros for any other, which is what
  // each output takes; the last verse's book is not reported.
  const VerseRange range = ParsedRange(ref);
  const VerseTriple first = TheVersification().Decode(range.start.Value());
  const VerseTriple last = range.end.Value() == range.start.Value()
                               ? first
                               : TheVersification().Decode(range.end.Value());
  Store(book, BookValue(first.book).Value());
  Store(startChapter, first.chapter);
  Store(startVerse, first.verse);
  Store(endChapter, last.chapter);
  Store(endVerse, last.verse);
  return last.verse;
}

}  // extern "C"
