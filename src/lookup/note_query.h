// NoteQuery: the verse, chapter or book that a NoteQueryRecord names, and the exact note keys of a
// note on that verse, that whole chapter and that whole book.
#pragma once

#include <cstdint>

#include "reftext/note_key.h"
#include "scripture/scripture_limits.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Only the low 8 bits of book, chapter and verse enter the verse numbering (chapter 257 reads as
// chapter 1); the whole 16-bit fields stay, for the tests that read them whole.
struct NoteQuery {
  std::uint16_t bookField = 0;
  std::uint16_t chapterField = 0;
  std::uint16_t verseField = 0;
  BookNumber book = kNoBook;
  ChapterNumber chapter = kNoChapter;
  // The verse the record names, verse 1 of its chapter and verse 1 of its book; each 0 when the
  // record names no such verse, chapter or book.
  VerseIndex verse = kNoVerse;
  VerseIndex chapterStart = kNoVerse;
  VerseIndex bookStart = kNoVerse;

  // (verse, verse), (verse 1 of the chapter, its last verse), (verse 1 of the book, its last
  // verse): the keys a note on exactly that verse, chapter or book is stored under. Each is 0, the
  // summary record's key, when the record names no such verse, chapter or book: callers test first.
  NoteKey VerseKey() const noexcept;
  NoteKey ChapterKey() const noexcept;
  NoteKey BookKey() const noexcept;
};

// The query of the caller's record; a NULL record names nothing.
NoteQuery ReadNoteQuery(const NoteQueryRecord* record) noexcept;

}  // namespace vellix
