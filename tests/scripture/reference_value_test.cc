// The book and verse value objects.
#include "scripture/reference_value.h"

#include <gtest/gtest.h>

namespace vellix {
namespace {

// Book and verse values are set from numbers and from text, then read back as text, as positions
// in the canon and as validity. A number or text that names nothing leaves 0, the invalid value.
// The base class alone applies no such limits.
TEST(BookValueTest, ConstructionKeepsOnlyBooksOfTheCanon) {
  EXPECT_EQ(BookValue(0).Value(), 0);
  EXPECT_EQ(BookValue(67).Value(), 0);
  EXPECT_FALSE(BookValue(67).IsValid());
  EXPECT_EQ(BookValue(67).Text().View(), "");
  EXPECT_EQ(BookValue(66).Text().View(), "Revelation");
  EXPECT_EQ(BookValue(66).LastVerseIndex(), 31103);
  EXPECT_EQ(BookValue(0).LastVerseIndex(), 0);
}

// The low eight bits of 257 are 1, so the value acts as Genesis, yet Set returns 257 uncut. Those
// of 256 are 0, which is invalid.
TEST(BookValueTest, SetLooksAtTheLowEightBitsOnly) {
  BookValue book;
  EXPECT_EQ(book.Set(257), 257);
  EXPECT_TRUE(book.IsValid());
  EXPECT_EQ(book.Text().View(), "Genesis");
  EXPECT_EQ(book.LastVerseIndex(), 1533);
  EXPECT_EQ(book.Set(256), 0);
  EXPECT_FALSE(book.IsValid());
}

TEST(BookValueTest, SetFromText) {
  BookValue book;
  book.SetFromText("Jn");
  EXPECT_EQ(book.Value(), 43);
  book.SetFromText("");
  EXPECT_EQ(book.Value(), 1);
  book.SetFromText("Nothing");
  EXPECT_EQ(book.Value(), 0);
}

TEST(VerseValueTest, SetAndText) {
  VerseValue verse;
  EXPECT_EQ(verse.Set(31103), 31103);
  EXPECT_EQ(verse.Text().View(), "Revelation 22:21");
  EXPECT_EQ(verse.Set(31104), 0);
  EXPECT_EQ(verse.Set(0), 0);
  EXPECT_EQ(verse.Text().View(), " 0");
  EXPECT_EQ(VerseValue(1).Text().View(), "Genesis 1:1");
}

// 1533 is Genesis 50:26, the last verse index expected for that book above.
TEST(VerseValueTest, BookChapterVerse) {
  const VerseValue verse(1533);
  EXPECT_EQ(verse.Book(), 1);
  EXPECT_EQ(verse.Chapter(), 50);
  EXPECT_EQ(verse.Verse(), 26);
  const VerseValue none;
  EXPECT_EQ(none.Book(), 0);
  EXPECT_EQ(none.Chapter(), 0);
  EXPECT_EQ(none.Verse(), 0);
}

// The call through the base reference must reach the verse parser. A chapter without a verse
// replaces the earlier 16075 with 0.
TEST(VerseValueTest, SetFromTextThroughTheBaseClass) {
  VerseValue verse;
  ReferenceValue& value = verse;
  value.SetFromText("Ps 119:176");
  EXPECT_EQ(verse.Value(), 16075);
  value.SetFromText("Ps 119");
  EXPECT_EQ(verse.Value(), 0);
}

// 40000 lies beyond the last verse, 31103, and is still kept; text is not parsed here and sets 0.
TEST(ReferenceValueTest, BaseOperations) {
  ReferenceValue value;
  EXPECT_EQ(value.Set(40000), 40000);
  EXPECT_TRUE(value.IsValid());
  EXPECT_EQ(value.Text().View(), "");
  value.SetFromText("Gen 1:1");
  EXPECT_EQ(value.Value(), 0);
}

}  // namespace
}  // namespace vellix
