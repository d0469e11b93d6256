// Parsing a reference once and telling its shape.
#include "reftext/reference.h"

#include "scripture/versification.h"

namespace vellix {

Reference::Reference(std::string_view text) : text(text) {
  // Tested before parsing because unreadable text also ends with key 0; only the shape separates
  // the two.
  if (text == kSummaryReference) {
    shape = ReferenceShape::kSummary;
    return;
  }
  range.Parse(text);
  key = NoteKeyOf(range);
  // Leaves the shape kNone, and keeps invalid verses away from the lookups below.
  if (!range.IsValid()) return;
  const VerseIndex start = range.start.Value();
  const VerseIndex end = range.end.Value();
  const Versification& v = TheVersification();
  const BookNumber startBook = v.BookOf(start);
  const BookNumber endBook = v.BookOf(end);
  crossesBooks = startBook != endBook;
  // Order matters: "Jude" passes both the whole-book and the whole-chapter test and must become
  // kWholeBook, and both tests precede the across-books check because they accept ranges over
  // several books.
  if (start == end) {
    shape = ReferenceShape::kSingleVerse;
  } else if (IsWholeBooks(range)) {
    shape = ReferenceShape::kWholeBook;
  } else if (IsWholeChapter(range)) {
    shape = ReferenceShape::kWholeChapter;
  } else if (startBook != endBook) {
    shape = ReferenceShape::kAcrossBooks;
  } else if (v.ChapterOf(start, startBook) != v.ChapterOf(end, endBook)) {
    shape = ReferenceShape::kAcrossChapters;
  } else {
    shape = ReferenceShape::kInChapter;
  }
}

}  // namespace vellix
