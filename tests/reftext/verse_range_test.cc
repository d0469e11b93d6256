// Reading verse ranges from reference text, and the range's own operations.
#include "reftext/verse_range.h"

#include <gtest/gtest.h>

#include <string>

#include "scripture/versification.h"

namespace vellix {
namespace {

VerseIndex At(int book, int chapter, int verse) {
  return TheVersification().VerseIndexOf(static_cast<BookNumber>(book),
                                         static_cast<ChapterNumber>(chapter),
                                         static_cast<VerseNumber>(verse));
}

struct RangeCase {
  std::string text;
  // Both ends are inclusive, so a single verse has start equal to end.
  VerseIndex start, end;  // 0, 0 for the empty range
};

TEST(VerseRangeTest, Parse) {
  // Parse does not swap reversed ends as the constructor does, so "Gen 1:5-1:1" is empty. "Exod
  // 1:1 - 2:3" is empty for the same reason: its end reads as Genesis 2:3, index 34, which lies
  // before Exodus 1:1 at 1534. The last rows feed overlong or non-ASCII text, which must give the
  // empty range, not a partial one.
  const RangeCase cases[] = {
      {"Gen 1:1", 1, 1},
      {"Jude 3", At(65, 1, 3), At(65, 1, 3)},
      {"Jude 1", At(65, 1, 1), At(65, 1, 1)},  // a verse, not the chapter
      {"Gen 2", At(1, 2, 1), At(1, 2, 25)},
      {"Gen", 1, 1533},
      {"Jude", At(65, 1, 1), At(65, 1, 25)},
      {"Ps 119", At(19, 119, 1), At(19, 119, 176)},
      {"Obad", At(31, 1, 1), At(31, 1, 21)},
      {"Gen 50:1-Exod 1:5", At(1, 50, 1), At(2, 1, 5)},
      {"Gen 1:1-2:3", 1, At(1, 2, 3)},
      {"Gen 1:1-5", 1, 5},
      {"Jude 3-5", At(65, 1, 3), At(65, 1, 5)},
      {"Gen 1:1,5", 1, 5},    // "," acts as "-"
      {"Gen 1:1,3-5", 1, 5},  // split at the "-"; the start reads up to the ","
      {"Gen 1:1 -5", 1, 5},
      {"Gen 1:1 - 2:3", 1, At(1, 2, 3)},  // the end is read with the empty name: Genesis
      {"Jude 3 - 5", At(65, 1, 3), At(65, 1, 5)},
      {"Jude 1:3-4", At(65, 1, 3), At(65, 1, 4)},
      {"Gen 1:1-Exod 40:38", 1, 2746},
      {"Gen 1-3", 0, 0},
      {"Gen 1:5-1:1", 0, 0},
      {"Gen 1:1-", 0, 0},
      {"Exod 1:1 - 2:3", 0, 0},
      {"Gen 1:1 - 5", 0, 0},
      {"Gen 50:1-Exod", 0, 0},
      {"Gen 1:40", 0, 0},
      {"Gen 51", 0, 0},
      {"Gen 2 ", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {",", 0, 0},
      {"   ", 1, 1533},  // blanks name Genesis, read as the whole book
      {"Rev 22:21-22", 0, 0},
      {"Rev 22", At(66, 22, 1), 31103},
      {"Gen 1:1-" + std::string(5000, ' ') + "5", 0, 0},
      {"Gen 1:1-" + std::string(5000, '9'), 0, 0},
      {std::string(8000, '-'), 0, 0},
      {std::string(3000, 'x') + " 1:1", 0, 0},
      {"\x80\xff\xfe 1:1-2", 0, 0},
  };
  for (const RangeCase& c : cases) {
    VerseRange range;
    range.Parse(c.text);
    // Some rows hold thousands of characters, so a failure message quotes only the first 40.
    EXPECT_EQ(range.start.Value(), c.start) << '"' << c.text.substr(0, 40) << '"';
    EXPECT_EQ(range.end.Value(), c.end) << '"' << c.text.substr(0, 40) << '"';
    // Testing start alone is enough, as each row expects both ends to be 0 or neither.
    EXPECT_EQ(range.IsValid(), c.start != 0);
  }
}

// The first Parse leaves 1 to 1533, so the zeros show that a failed Parse clears earlier bounds.
TEST(VerseRangeTest, ParseStartsFromTheEmptyRange) {
  VerseRange range;
  range.Parse("Gen");
  range.Parse("nothing at all");
  EXPECT_EQ(range.start.Value(), 0);
  EXPECT_EQ(range.end.Value(), 0);
}

TEST(VerseRangeTest, SetBoundsOrdersOrEmpties) {
  const VerseRange ordered(VerseValue(5), VerseValue(1));
  EXPECT_EQ(ordered.start.Value(), 1);
  EXPECT_EQ(ordered.end.Value(), 5);
  const VerseRange single(VerseValue(7), VerseValue(7));
  EXPECT_EQ(single.VerseCount(), 1);
  // 0 lies below the first verse and 31104 one past the last. One bad bound empties the whole
  // range; the valid 1 is not kept.
  for (VerseIndex bad : {VerseIndex{0}, VerseIndex{31104}}) {
    const VerseRange empty(VerseValue(1), VerseValue(bad));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.start.Value(), 0);
    EXPECT_EQ(empty.end.Value(), 0);
    // The empty range needs its own answer: counting both ends of 0 to 0 would give 1.
    EXPECT_EQ(empty.VerseCount(), 0);
  }
}

// Both ends count, so the size is end - start + 1: verses 1 to 5 give 5 - 1 + 1 = 5.
TEST(VerseRangeTest, VerseCount) {
  VerseRange range;
  range.Parse("Gen");
  EXPECT_EQ(range.VerseCount(), 1533);
  range.Parse("Gen 1:1-5");
  EXPECT_EQ(range.VerseCount(), 5);
  VerseRange whole(VerseValue(1), VerseValue(31103));
  EXPECT_EQ(whole.VerseCount(), 31103);
}

}  // namespace
}  // namespace vellix
