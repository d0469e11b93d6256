// The number types of the scripture tables and the constants that bound them.
#pragma once

#include <cstdint>

namespace vellix {

// A verse counted through the whole canon: 1 is Genesis 1:1, 31103 is Revelation 22:21.
using VerseIndex = std::uint16_t;
// Book, chapter and verse numbers are 8-bit wherever they are stored or compared.
using BookNumber = std::uint8_t;
using ChapterNumber = std::uint8_t;
using VerseNumber = std::uint8_t;
// A chapter counted through the whole canon: 1 is Genesis 1, 1189 is Revelation 22.
using ChapterIndex = std::uint16_t;

inline constexpr BookNumber kLowestBook = 1;
inline constexpr BookNumber kHighestBook = 66;
inline constexpr BookNumber kNoBook = 0;
inline constexpr ChapterNumber kNoChapter = 0;
inline constexpr VerseIndex kNoVerse = 0;

inline constexpr int kBookCount = 66;

// Whether a book number names one of the 66 books.
constexpr bool IsBookNumber(BookNumber book) noexcept {
  return book >= kLowestBook && book <= kHighestBook;
}
inline constexpr int kChapterCount = 1189;

}  // namespace vellix
