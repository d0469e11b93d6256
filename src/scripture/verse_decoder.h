// VerseDecoder: verse indexes decoded as Versification::Decode decodes them, for a caller that
// decodes many verses near one another (the references of a passage's notes, in Bible order).
#pragma once

#include "scripture/versification.h"

namespace vellix {

// Remembers the chapter of the last verse it decoded, so each further verse of that chapter costs
// a subtraction instead of the walk through the book and chapter tables.
class VerseDecoder {
 public:
  VerseTriple Decode(VerseIndex index) noexcept {
    if (index > chapterBase && index <= chapterLast) {
      return {book, chapter, static_cast<VerseNumber>(index - chapterBase)};
    }
    const Versification& v = TheVersification();
    const VerseTriple verse = v.Decode(index);
    if (verse.book != kNoBook) {
      book = verse.book;
      chapter = verse.chapter;
      chapterBase = static_cast<VerseIndex>(index - verse.verse);
      chapterLast = v.LastVerseOfChapter(book, chapter);
    }
    return verse;
  }

 private:
  VerseIndex chapterBase = 0;  // the index before verse 1 of the chapter remembered
  VerseIndex chapterLast = 0;  // its last verse; 0 while none is remembered
  BookNumber book = kNoBook;
  ChapterNumber chapter = kNoChapter;
};

}  // namespace vellix
