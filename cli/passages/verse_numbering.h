// The VerseIndex, computed on the host side: every verse counted through the whole canon, Genesis
// 1:1 being 1 and Revelation 22:21 being 31103. The public interface has no function for it, so
// the numbering is built from the library's own counts (NUMOFCHAPTERS, NUMOFVERSES) as running
// totals of chapters per book and verses per chapter.
#ifndef VELLIX_CLI_PASSAGES_VERSE_NUMBERING_H
#define VELLIX_CLI_PASSAGES_VERSE_NUMBERING_H

#include <cstdint>
#include <vector>

namespace vellix::cli {

using VerseIndex = std::uint16_t;  // 0 means no verse

struct VerseTriple {
  std::uint16_t book = 0, chapter = 0, verse = 0;
  friend bool operator==(const VerseTriple&, const VerseTriple&) = default;
};

class VerseNumbering {
 public:
  // Asks the library for the chapters of books 1, 2, ... (up to the first book without chapters)
  // and the verses of each of their chapters.
  static VerseNumbering FromLibrary();

  std::uint16_t BookCount() const { return static_cast<std::uint16_t>(chapterTotals_.size() - 1); }
  bool IsBook(std::uint64_t book) const { return book >= 1 && book <= BookCount(); }
  // 0 when the book does not exist.
  std::uint16_t ChaptersInBook(std::uint64_t book) const;
  // 0 when the book or chapter does not exist.
  std::uint16_t VersesInChapter(std::uint64_t book, std::uint64_t chapter) const;
  VerseIndex LastVerse() const { return static_cast<VerseIndex>(verseTotals_.back()); }

  // 0 when the book, chapter or verse does not exist (no number is read modulo 256).
  VerseIndex IndexOf(std::uint64_t book, std::uint64_t chapter, std::uint64_t verse) const;
  VerseIndex IndexOf(const VerseTriple& triple) const {
    return IndexOf(triple.book, triple.chapter, triple.verse);
  }
  // All three 0 when the index is not 1 to LastVerse().
  VerseTriple Decode(VerseIndex index) const;

 private:
  // chapterTotals_[b]: chapters of books 1..b; verseTotals_[k]: verses of chapters 1..k of the
  // canon. Both start with 0.
  std::vector<std::uint32_t> chapterTotals_{0};
  std::vector<std::uint32_t> verseTotals_{0};
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PASSAGES_VERSE_NUMBERING_H
