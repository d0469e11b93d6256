// Versification: how the 66 books divide into chapters and verses, the VerseIndex numbering of
// every verse, and the text of a single verse reference.
#pragma once

#include <string_view>

#include "scripture/inline_string.h"
#include "scripture/scripture_limits.h"

namespace vellix {

struct VerseTriple {
  BookNumber book = kNoBook;
  ChapterNumber chapter = kNoChapter;
  VerseNumber verse = 0;
  friend bool operator==(const VerseTriple&, const VerseTriple&) = default;
};

// There is one Versification for the whole library (TheVersification()). Its constructor turns the
// stored counts into running totals in place; it does that once per process, however often it runs,
// because summing a second time would corrupt both tables. It has no data of its own.
//
// No operation reports an error: an argument outside its range gives 0 (false for the tests).
// Operations documented "for a valid ..." give 0 for any other argument too, but callers test
// first.
class Versification {
 public:
  Versification() noexcept;
  Versification(const Versification&) = delete;
  Versification& operator=(const Versification&) = delete;

  bool IsValidBook(BookNumber book) const noexcept;
  bool IsValidVerse(VerseIndex index) const noexcept;
  VerseIndex LastVerse() const noexcept;       // 31103
  ChapterIndex ChapterCount() const noexcept;  // 1189
  ChapterNumber ChaptersInBook(BookNumber book) const noexcept;
  ChapterIndex ChapterIndexOf(BookNumber book, ChapterNumber chapter) const noexcept;
  VerseIndex VerseIndexOf(BookNumber book, ChapterNumber chapter, VerseNumber verse) const noexcept;
  VerseIndex LastVerseOfChapter(BookNumber book, ChapterNumber chapter) const noexcept;
  VerseNumber VersesInChapter(BookNumber book, ChapterNumber chapter) const noexcept;
  VerseIndex LastVerseOfBook(BookNumber book) const noexcept;                 // for a valid book
  BookNumber BookOf(VerseIndex index) const noexcept;                         // for a valid index
  ChapterNumber ChapterOf(VerseIndex index, BookNumber book) const noexcept;  // index and its book
  VerseNumber VerseOf(VerseIndex index) const noexcept;
  VerseTriple Decode(VerseIndex index) const noexcept;

  // Single reference text. Numbers are written in decimal without leading zeros.
  //
  // "chapter:verse", or only the verse when the chapter is 0.
  InlineString ChapterVerseText(ChapterNumber chapter, VerseNumber verse) const;
  // Appends ChapterVerseText(chapter, verse) to text.
  static void AppendChapterVerse(InlineString& text, ChapterNumber chapter, VerseNumber verse);
  // The full book name (empty for a book outside 1..66), one blank, ChapterVerseText.
  InlineString ReferenceText(BookNumber book, ChapterNumber chapter, VerseNumber verse) const;
  // ReferenceText of the decoded verse; " 0" for an invalid index.
  InlineString ReferenceText(VerseIndex index) const;
  // As ReferenceText, with the longest name that leaves the whole text within `width` (the shortest
  // name when none does, so the result may be longer than the width).
  InlineString ReferenceTextForWidth(BookNumber book, ChapterNumber chapter, VerseNumber verse,
                                     std::uint8_t width) const;
  // The empty text for an invalid index.
  InlineString ReferenceTextForWidth(VerseIndex index, std::uint8_t width) const;
  // The VerseIndex of the single reference "book chapter:verse" (or "book verse" for a book of one
  // chapter) written in the text, or 0.
  VerseIndex ParseReference(std::string_view text) const noexcept;
};

// The library's one Versification, constructed at load after the book table.
const Versification& TheVersification() noexcept;

}  // namespace vellix
