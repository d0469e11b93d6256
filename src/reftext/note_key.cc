// Note keys from and to reference text, and the whole-book and whole-chapter tests.
#include "reftext/note_key.h"

#include "reftext/reference_width.h"
#include "reftext/static_text_buffer.h"
#include "reftext/verse_range.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// The text that NoteKeyToText returns; distinct from the buffer of single verse texts.
StaticTextBuffer keyText;

VerseRange Parsed(std::string_view ref) {
  VerseRange range;
  range.Parse(ref);
  return range;
}

// Checks the index before asking for its book, so the whole-book and whole-chapter tests can take
// an empty range.
BookNumber BookOfValue(VerseIndex index) {
  const Versification& v = TheVersification();
  return v.IsValidVerse(index) ? v.BookOf(index) : kNoBook;
}

}  // namespace

namespace {

// A reference text has room for both book names, chapters and verses: never cut.
constexpr std::uint8_t kFullReferenceWidth = 255;

// Undoes NoteKeyOf: key 327683 (5 * 65536 + 3) gives the range from verse index 3 to 5.
VerseRange RangeOfKey(NoteKey key) {
  VerseValue first;
  VerseValue last;
  first.Set(key.First());
  last.Set(key.Last());
  return VerseRange(first, last);
}

}  // namespace

NoteKey NoteKeyOf(const VerseRange& range) noexcept {
  return NoteKeyOf(range.start.Value(), range.end.Value());
}

// Equal halves pass, since a single verse is a passage too.
bool NamesPassage(NoteKey key) noexcept {
  const Versification& v = TheVersification();
  const VerseIndex first = key.First();
  const VerseIndex last = key.Last();
  return v.IsValidVerse(first) && v.IsValidVerse(last) && first <= last;
}

// A result of 0 does not tell the summary from a text without a passage;
// Reference::NamesNoteRecord does.
NoteKey NoteKeyFromText(std::string_view ref) {
  if (ref == kSummaryReference) return kSummaryKey;
  return NoteKeyOf(Parsed(ref));
}

// The summary key is handled first because, as a range, it would print as " 0". Fill copies the
// characters, so the returned pointer does not depend on the temporary text.
const char* NoteKeyToText(NoteKey key) {
  if (key == kSummaryKey) return keyText.Fill(kSummaryReference);
  return keyText.Fill(RangeOfKey(key).ToText(kReferenceTextWidth));
}

InlineString FullReferenceText(NoteKey key) { return RangeOfKey(key).ToText(kFullReferenceWidth); }

// Adds after whatever text already holds and skips the width fitting of ToText.
void AppendFullReference(InlineString& text, NoteKey key, VerseDecoder& decoder) {
  RangeOfKey(key).AppendText(text, decoder);
}

std::string FullReference(NoteKey key) { return FullReferenceText(key).ToString(); }

VerseIndex RangeStartOfText(std::string_view ref) { return Parsed(ref).start.Value(); }

VerseIndex RangeEndOfText(std::string_view ref) { return Parsed(ref).end.Value(); }

bool IsWholeBookText(std::string_view ref) { return IsWholeBooks(Parsed(ref)); }

bool IsWholeChapterText(std::string_view ref) { return IsWholeChapter(Parsed(ref)); }

// Each end is tested against its own book, so Genesis 1:1 to Exodus 40:38 passes. For an empty
// range both books are kNoBook, and the end has to equal kNoVerse.
bool IsWholeBooks(const VerseRange& range) noexcept {
  const Versification& v = TheVersification();
  const BookNumber startBook = BookOfValue(range.start.Value());
  const BookNumber endBook = BookOfValue(range.end.Value());
  const VerseIndex lastOfEndBook = endBook == kNoBook ? kNoVerse : v.LastVerseOfBook(endBook);
  return range.start.Value() == v.VerseIndexOf(startBook, 1, 1) &&
         range.end.Value() == lastOfEndBook;
}

// The chapter numbers must match as well as the two edges: Genesis 1:1-2:25 starts and ends on
// chapter edges but fails, as 1 is not 2.
bool IsWholeChapter(const VerseRange& range) noexcept {
  const Versification& v = TheVersification();
  const BookNumber startBook = BookOfValue(range.start.Value());
  const BookNumber endBook = BookOfValue(range.end.Value());
  const ChapterNumber startChapter = v.ChapterOf(range.start.Value(), startBook);
  const ChapterNumber endChapter = v.ChapterOf(range.end.Value(), endBook);
  return startChapter == endChapter &&
         range.start.Value() == v.VerseIndexOf(startBook, startChapter, 1) &&
         range.end.Value() == v.LastVerseOfChapter(endBook, endChapter);
}

}  // namespace vellix
