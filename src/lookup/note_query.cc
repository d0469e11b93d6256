// Reading a NoteQueryRecord.
#include "lookup/note_query.h"

#include "common/low_byte.h"
#include "scripture/versification.h"

namespace vellix {

// Reads the caller's record once into verse indexes, from which the three key methods later build
// their (first, last) pairs without the record.
NoteQuery ReadNoteQuery(const NoteQueryRecord* record) noexcept {
  NoteQuery query;
  if (record == nullptr) return query;
  const Versification& v = TheVersification();
  query.bookField = record->book;
  query.chapterField = record->chapter;
  query.verseField = record->verse;
  query.book = LowByte(record->book);
  query.chapter = LowByte(record->chapter);
  query.verse = v.VerseIndexOf(query.book, query.chapter, LowByte(record->verse));
  // Asked with verse 1, so a verse field of 0 still leaves the chapter usable.
  query.chapterStart = v.VerseIndexOf(query.book, query.chapter, 1);
  query.bookStart = v.VerseIndexOf(query.book, 1, 1);
  return query;
}

// The first verse fills the low 16 bits, the last the high: index 5 gives 0x00050005.
NoteKey NoteQuery::VerseKey() const noexcept { return NoteKeyOf(verse, verse); }

NoteKey NoteQuery::ChapterKey() const noexcept {
  if (chapterStart == kNoVerse) return kSummaryKey;
  return NoteKeyOf(chapterStart, TheVersification().LastVerseOfChapter(book, chapter));
}

NoteKey NoteQuery::BookKey() const noexcept {
  // Tested first, so the last verse is looked up only for a book that exists.
  if (bookStart == kNoVerse) return kSummaryKey;
  return NoteKeyOf(bookStart, TheVersification().LastVerseOfBook(book));
}

}  // namespace vellix
