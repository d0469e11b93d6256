// Exported entry points of the reference text: normalising, printing and taking references apart.
#include <algorithm>

#include "exports/argument_widths.h"
#include "reftext/reference_width.h"
#include "reftext/static_text_buffer.h"
#include "reftext/verse_range.h"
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
