// Single verse references: printing, fitting to a width, and reading back.
#include <gtest/gtest.h>

#include <string>

#include "scripture/versification.h"

namespace vellix {
namespace {

const Versification& V() { return TheVersification(); }

TEST(SingleReferenceTest, ChapterVerseText) {
  EXPECT_EQ(V().ChapterVerseText(3, 16).View(), "3:16");
  EXPECT_EQ(V().ChapterVerseText(0, 5).View(), "5");
  EXPECT_EQ(V().ChapterVerseText(3, 0).View(), "3:0");
  EXPECT_EQ(V().ChapterVerseText(255, 255).View(), "255:255");
}

TEST(SingleReferenceTest, ReferenceText) {
  EXPECT_EQ(V().ReferenceText(1).View(), "Genesis 1:1");
  EXPECT_EQ(V().ReferenceText(31103).View(), "Revelation 22:21");
  EXPECT_EQ(V().ReferenceText(0).View(), " 0");
  EXPECT_EQ(V().ReferenceText(31104).View(), " 0");
  EXPECT_EQ(V().ReferenceText(0, 3, 0).View(), " 3:0");  // the blank is written without a name
}

TEST(SingleReferenceTest, ReferenceTextForWidth) {
  const VerseIndex thess5_28 = V().VerseIndexOf(52, 5, 28);
  const VerseIndex song2_1 = V().VerseIndexOf(22, 2, 1);
  EXPECT_EQ(V().ReferenceTextForWidth(1, 20).View(), "Genesis 1:1");
  EXPECT_EQ(V().ReferenceTextForWidth(thess5_28, 20).View(), "1 Thessalonians 5:28");
  EXPECT_EQ(V().ReferenceTextForWidth(thess5_28, 19).View(), "1 Thess 5:28");
  EXPECT_EQ(V().ReferenceTextForWidth(song2_1, 10).View(), "Song 2:1");
  EXPECT_EQ(V().ReferenceTextForWidth(1, 3).View(), "Ge 1:1");  // name width 1: shortest form
  EXPECT_EQ(V().ReferenceTextForWidth(1, 0).View(), "Ge 1:1");
  EXPECT_EQ(V().ReferenceTextForWidth(0, 20).View(), "");
  EXPECT_EQ(V().ReferenceTextForWidth(31104, 20).View(), "");
}

struct ParseCase {
  std::string text;
  VerseIndex index;
};

TEST(SingleReferenceTest, ParseReference) {
  const VerseIndex john1_3_16 = V().VerseIndexOf(62, 3, 16);
  const VerseIndex jude3 = V().VerseIndexOf(65, 1, 3);
  const ParseCase cases[] = {
      {"Genesis 1:1", 1},
      {"gen 1:1", 1},
      {"Gen 1:1   ", 1},
      {"Ge 1:1", 1},
      {"  Gen 1:1", 1},  // blanks at the start stay in the name, which is trimmed
      {"1 John 3:16", john1_3_16},
      {"Jude 3", jude3},
      {"Jude 1:3", jude3},
      {"Ps 119:176", 16075},
      {"Ps 119:432", 16075},  // 432 keeps its low 8 bits, 176
      {"Genesis 1:1a", 1},
      {" 2:3", V().VerseIndexOf(1, 2, 3)},  // the empty name names Genesis
      {"Gen 1:+2", 2},
      {"Gen 1:\t\n2", 2},
      {"Gen 1: 2", 0},    // the last blank splits there: the name "Gen 1:" names no book
      {"Gen 1:-255", 1},  // -255 has the low 8 bits 1
      {"Gen 1:" + std::string(4000, '0') + "257", 1},
      {"Genesis 3", 0},
      {"Genesis1:1", 0},
      {"Genesis 1:32", 0},
      {"Genesis 51:1", 0},
      {"Genesis 0:1", 0},
      {"Genesis 1:0", 0},
      {"Genesis 1:", 0},
      {"Genesis :1", 0},
      {"", 0},
      {"     ", 0},
      {"Nothing 1:1", 0},
      {"Gen\xff 1:1", 0},
      {std::string(10000, ' ') + "Gen 1:1", 1},
      {std::string(10000, 'G') + " 1:1", 0},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(V().ParseReference(c.text), c.index) << '"' << c.text.substr(0, 40) << '"';
  }
}

}  // namespace
}  // namespace vellix
