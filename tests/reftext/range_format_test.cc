// Printing verse ranges in their shortest shape and fitting them to a width.
#include <gtest/gtest.h>

#include "reftext/verse_range.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// Takes plain ints so the table can hold literals, and casts them to the lookup's own types.
// Indexes run through the whole canon from Genesis 1:1 as 1, so At(1, 2, 1) is 32, after the 31
// verses of Genesis 1.
VerseIndex At(int book, int chapter, int verse) {
  return TheVersification().VerseIndexOf(static_cast<BookNumber>(book),
                                         static_cast<ChapterNumber>(chapter),
                                         static_cast<VerseNumber>(verse));
}

struct FormatCase {
  VerseIndex start, end;
  // Cast to the 8-bit width that ToText receives, so a value must stay within 0 to 255.
  int width;
  const char* text;
};

TEST(RangeFormatTest, ShapesAndWidths) {
  // The width steers how far the leading book name shortens but is no hard limit. "Genesis 1:1-5"
  // has 13 characters and fits 13; at 10 it becomes "Gen 1:1-5" with 9; at 0 the shortest name
  // still gives 8.
  const FormatCase cases[] = {
      {1, 1, 255, "Genesis 1:1"},
      {1, 1533, 255, "Genesis"},
      {At(1, 2, 1), At(1, 2, 25), 255, "Genesis 2"},
      {1, 5, 255, "Genesis 1:1-5"},
      {1, At(1, 2, 3), 255, "Genesis 1:1-2:3"},
      {1, At(1, 2, 25), 255, "Genesis 1:1-2:25"},  // two whole chapters stay a span
      {At(65, 1, 3), At(65, 1, 5), 255, "Jude 1:3-1:5"},
      {At(65, 1, 1), At(65, 1, 25), 255, "Jude"},
      {At(31, 1, 1), At(31, 1, 21), 255, "Obadiah"},
      {At(1, 50, 1), At(2, 1, 5), 255, "Genesis 50:1 - Exodus 1:5"},
      {1, 2746, 255, "Genesis 1:1 - Exodus 40:38"},
      {At(19, 119, 1), At(19, 119, 176), 255, "Psalms 119"},
      {1, 5, 10, "Gen 1:1-5"},
      {1, 5, 13, "Genesis 1:1-5"},
      {1, 5, 0, "Ge 1:1-5"},
      {1, 1533, 6, "Gen"},
      {1, 1533, 2, "Ge"},
      {1, 1533, 1, "Ge"},
      {At(1, 50, 1), At(2, 1, 5), 20, "Ge 50:1 - Exodus 1:5"},  // only the leading name shortens
      {0, 0, 255, " 0"},
      {0, 0, 0, " 0"},
  };
  for (const FormatCase& c : cases) {
    const VerseRange range{VerseValue(c.start), VerseValue(c.end)};
    EXPECT_EQ(range.ToText(static_cast<std::uint8_t>(c.width)).View(), c.text)
        << c.start << "-" << c.end << " width " << c.width;
  }
}

// Printing a range and reading the text back gives the same range, for ranges of every shape.
TEST(RangeFormatTest, PrintedRangesReadBack) {
  // Steps of 97 give 321 starts, the last 31041, each with five lengths; near the end the minimum
  // cuts the range at 31103, the last verse.
  for (VerseIndex start = 1; start <= 31103; start += 97) {
    for (VerseIndex length : {0, 1, 30, 800, 5000}) {
      const VerseIndex end = static_cast<VerseIndex>(std::min(31103, start + length));
      const VerseRange range{VerseValue(start), VerseValue(end)};
      VerseRange back;
      back.Parse(range.ToText(255));
      ASSERT_EQ(back.start.Value(), start) << range.ToText(255).View();
      ASSERT_EQ(back.end.Value(), end) << range.ToText(255).View();
    }
  }
}

}  // namespace
}  // namespace vellix
