// The verse arithmetic on the running totals of the two count tables.
#include "scripture/versification.h"

#include <cstdint>

#include "scripture/versification_tables.h"

namespace vellix {
namespace {

using detail::chapterRunningTotals;
using detail::verseRunningTotals;

// CT[b]: chapters of books 1..b. VT[k]: verses of chapter indexes 1..k.
const std::uint16_t* const CT = chapterRunningTotals;
const std::uint16_t* const VT = verseRunningTotals;

bool tablesSummed = false;

}  // namespace

Versification::Versification() noexcept {
  if (tablesSummed) return;
  for (int b = 1; b <= kBookCount; ++b) {
    chapterRunningTotals[b] =
        static_cast<std::uint16_t>(chapterRunningTotals[b] + chapterRunningTotals[b - 1]);
  }
  for (int k = 1; k <= kChapterCount; ++k) {
    verseRunningTotals[k] =
        static_cast<std::uint16_t>(verseRunningTotals[k] + verseRunningTotals[k - 1]);
  }
  tablesSummed = true;
}

bool Versification::IsValidBook(BookNumber book) const noexcept { return IsBookNumber(book); }

bool Versification::IsValidVerse(VerseIndex index) const noexcept {
  return index >= 1 && index <= LastVerse();
}

VerseIndex Versification::LastVerse() const noexcept { return VT[CT[kHighestBook]]; }

ChapterIndex Versification::ChapterCount() const noexcept { return CT[kHighestBook]; }

ChapterNumber Versification::ChaptersInBook(BookNumber book) const noexcept {
  if (!IsValidBook(book)) return 0;
  return static_cast<ChapterNumber>(CT[book] - CT[book - 1]);
}

ChapterIndex Versification::ChapterIndexOf(BookNumber book, ChapterNumber chapter) const noexcept {
  if (!IsValidBook(book) || chapter == 0) return 0;
  const unsigned k = CT[book - 1] + chapter;
  return k > CT[book] ? 0 : static_cast<ChapterIndex>(k);
}

VerseIndex Versification::VerseIndexOf(BookNumber book, ChapterNumber chapter,
                                       VerseNumber verse) const noexcept {
  const ChapterIndex k = ChapterIndexOf(book, chapter);
  if (k == 0 || verse == 0) return 0;
  const unsigned i = VT[k - 1] + verse;
  return i > VT[k] ? 0 : static_cast<VerseIndex>(i);
}

VerseIndex Versification::LastVerseOfChapter(BookNumber book,
                                             ChapterNumber chapter) const noexcept {
  const ChapterIndex k = ChapterIndexOf(book, chapter);
  return k == 0 ? 0 : VT[k];
}

VerseNumber Versification::VersesInChapter(BookNumber book, ChapterNumber chapter) const noexcept {
  const ChapterIndex k = ChapterIndexOf(book, chapter);
  return k == 0 ? 0 : static_cast<VerseNumber>(VT[k] - VT[k - 1]);
}

VerseIndex Versification::LastVerseOfBook(BookNumber book) const noexcept {
  // Callers test the book first; the guard only keeps a stray call inside the table.
  return book <= kHighestBook ? VT[CT[book]] : 0;
}

// How it works: the first guess is the verse's share of the canon times the number of books. From
// there back-steps of 4 books go below the verse, and forward steps of 1 find its book, so only a
// few table reads are made instead of a scan of 66 books.
BookNumber Versification::BookOf(VerseIndex index) const noexcept {
  if (!IsValidVerse(index)) return kNoBook;
  const std::uint32_t total = LastVerse();
  int g = static_cast<int>(static_cast<std::uint32_t>(index) * kHighestBook / total);
  auto lastOfBook = [](int book) { return VT[CT[book]]; };  // lastOfBook(0) = 0
  while (g > 1 && lastOfBook(g - 1) >= index) g = g >= 4 ? g - 4 : 1;
  while (g < kHighestBook && lastOfBook(g) < index) ++g;
  return static_cast<BookNumber>(g);
}

// The same guess-and-correct walk inside the book's chapters. The back-step works on the chapter
// index of the whole canon and may land below the book's first chapter; the forward walk climbs
// back.
ChapterNumber Versification::ChapterOf(VerseIndex index, BookNumber book) const noexcept {
  if (!IsValidVerse(index) || !IsValidBook(book)) return kNoChapter;
  const int lo = CT[book - 1];
  const int hi = CT[book];
  const std::uint32_t base = VT[lo];
  const std::uint32_t top = VT[hi];
  if (index <= base || index > top) return kNoChapter;  // not a verse of this book
  int k =
      lo + static_cast<int>((index - base) * static_cast<std::uint32_t>(hi - lo) / (top - base));
  while (k > lo && VT[k - 1] >= index) k = k >= 4 ? k - 4 : 1;
  while (k < hi && VT[k] < index) ++k;
  return static_cast<ChapterNumber>(k - lo);
}

VerseNumber Versification::VerseOf(VerseIndex index) const noexcept { return Decode(index).verse; }

VerseTriple Versification::Decode(VerseIndex index) const noexcept {
  if (!IsValidVerse(index)) return {};
  const BookNumber book = BookOf(index);
  const ChapterNumber chapter = ChapterOf(index, book);
  const auto verse = static_cast<VerseNumber>(index - VT[CT[book - 1] + chapter - 1]);
  return {book, chapter, verse};
}

}  // namespace vellix
