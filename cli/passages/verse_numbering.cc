#include "passages/verse_numbering.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The library reads only the low 8 bits of book and chapter numbers, so 255 is the last number
// that can name a book or chapter of its own.
constexpr std::uint16_t kLargestNumber = 255;

}  // namespace

VerseNumbering VerseNumbering::FromLibrary() {
  VerseNumbering numbering;
  for (std::uint16_t book = 1; book <= kLargestNumber; ++book) {
    const std::uint16_t chapters = std::min(NUMOFCHAPTERS(book), kLargestNumber);
    if (chapters == 0) break;
    for (std::uint16_t chapter = 1; chapter <= chapters; ++chapter) {
      numbering.verseTotals_.push_back(numbering.verseTotals_.back() + NUMOFVERSES(book, chapter));
    }
    numbering.chapterTotals_.push_back(numbering.chapterTotals_.back() + chapters);
  }
  if (numbering.verseTotals_.back() > std::numeric_limits<VerseIndex>::max()) {
    throw std::runtime_error("the library counts more verses than a 16-bit verse index holds");
  }
  return numbering;
}

std::uint16_t VerseNumbering::ChaptersInBook(std::uint64_t book) const {
  if (!IsBook(book)) return 0;
  return static_cast<std::uint16_t>(chapterTotals_[book] - chapterTotals_[book - 1]);
}

std::uint16_t VerseNumbering::VersesInChapter(std::uint64_t book, std::uint64_t chapter) const {
  if (chapter == 0 || chapter > ChaptersInBook(book)) return 0;
  const std::size_t k = chapterTotals_[book - 1] + chapter;
  return static_cast<std::uint16_t>(verseTotals_[k] - verseTotals_[k - 1]);
}

VerseIndex VerseNumbering::IndexOf(std::uint64_t book, std::uint64_t chapter,
                                   std::uint64_t verse) const {
  if (verse == 0 || verse > VersesInChapter(book, chapter)) return 0;
  const std::size_t k = chapterTotals_[book - 1] + chapter;
  return static_cast<VerseIndex>(verseTotals_[k - 1] + verse);
}

VerseTriple VerseNumbering::Decode(VerseIndex index) const {
  if (index == 0 || index > LastVerse()) return {};
  // k: the chapter index whose running total first reaches the verse; b: the book that holds k.
  const auto chapterIt = std::lower_bound(verseTotals_.begin(), verseTotals_.end(), index);
  const auto k = static_cast<std::uint32_t>(chapterIt - verseTotals_.begin());
  const auto bookIt = std::lower_bound(chapterTotals_.begin(), chapterTotals_.end(), k);
  const auto b = static_cast<std::uint32_t>(bookIt - chapterTotals_.begin());
  return {static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(k - chapterTotals_[b - 1]),
          static_cast<std::uint16_t>(index - verseTotals_[k - 1])};
}

}  // namespace vellix::cli
