// The verse numbering: running totals, conversions both ways, and the guess-and-correct walks.
#include "scripture/versification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "scripture/verse_decoder.h"

namespace vellix {
namespace {

// Pins the verse numbering to literal values and then checks its conversions against one another.
// The table of books fixes the chapter and verse ranges, a full walk decodes and encodes all 31103
// verses in order, and a decoder that keeps state is compared with the plain Decode that the walk
// covers. Valid indexes start at 1, which leaves 0 as the answer for a triple or chapter that does
// not exist. The tests share one instance through V(); only the last one builds another.
const Versification& V() { return TheVersification(); }

// Both ranges are inclusive and run on without a gap from book to book: Genesis ends at chapter
// index 50 and verse 1533, so Exodus starts at 51 and 1534.
struct BookLayout {
  int book, chapters, firstChapterIndex, lastChapterIndex, firstVerse, lastVerse;
};

// Where each book lies in both numberings; every stored note key depends on these.
constexpr BookLayout kBookLayouts[] = {
    {1, 50, 1, 50, 1, 1533},             // Genesis
    {2, 40, 51, 90, 1534, 2746},         // Exodus
    {3, 27, 91, 117, 2747, 3605},        // Leviticus
    {4, 36, 118, 153, 3606, 4893},       // Numbers
    {5, 34, 154, 187, 4894, 5852},       // Deuteronomy
    {6, 24, 188, 211, 5853, 6510},       // Joshua
    {7, 21, 212, 232, 6511, 7128},       // Judges
    {8, 4, 233, 236, 7129, 7213},        // Ruth
    {9, 31, 237, 267, 7214, 8023},       // 1 Samuel
    {10, 24, 268, 291, 8024, 8718},      // 2 Samuel
    {11, 22, 292, 313, 8719, 9534},      // 1 Kings
    {12, 25, 314, 338, 9535, 10253},     // 2 Kings
    {13, 29, 339, 367, 10254, 11195},    // 1 Chronicles
    {14, 36, 368, 403, 11196, 12017},    // 2 Chronicles
    {15, 10, 404, 413, 12018, 12297},    // Ezra
    {16, 13, 414, 426, 12298, 12703},    // Nehemiah
    {17, 10, 427, 436, 12704, 12870},    // Esther
    {18, 42, 437, 478, 12871, 13940},    // Job
    {19, 150, 479, 628, 13941, 16401},   // Psalms
    {20, 31, 629, 659, 16402, 17316},    // Proverbs
    {21, 12, 660, 671, 17317, 17538},    // Ecclesiastes
    {22, 8, 672, 679, 17539, 17655},     // Song of Solomon
    {23, 66, 680, 745, 17656, 18947},    // Isaiah
    {24, 52, 746, 797, 18948, 20311},    // Jeremiah
    {25, 5, 798, 802, 20312, 20465},     // Lamentations
    {26, 48, 803, 850, 20466, 21738},    // Ezekiel
    {27, 12, 851, 862, 21739, 22095},    // Daniel
    {28, 14, 863, 876, 22096, 22292},    // Hosea
    {29, 3, 877, 879, 22293, 22365},     // Joel
    {30, 9, 880, 888, 22366, 22511},     // Amos
    {31, 1, 889, 889, 22512, 22532},     // Obadiah
    {32, 4, 890, 893, 22533, 22580},     // Jonah
    {33, 7, 894, 900, 22581, 22685},     // Micah
    {34, 3, 901, 903, 22686, 22732},     // Nahum
    {35, 3, 904, 906, 22733, 22788},     // Habakkuk
    {36, 3, 907, 909, 22789, 22841},     // Zephaniah
    {37, 2, 910, 911, 22842, 22879},     // Haggai
    {38, 14, 912, 925, 22880, 23090},    // Zechariah
    {39, 4, 926, 929, 23091, 23146},     // Malachi
    {40, 28, 930, 957, 23147, 24217},    // Matthew
    {41, 16, 958, 973, 24218, 24895},    // Mark
    {42, 24, 974, 997, 24896, 26046},    // Luke
    {43, 21, 998, 1018, 26047, 26925},   // John
    {44, 28, 1019, 1046, 26926, 27932},  // Acts
    {45, 16, 1047, 1062, 27933, 28365},  // Romans
    {46, 16, 1063, 1078, 28366, 28802},  // 1 Corinthians
    {47, 13, 1079, 1091, 28803, 29059},  // 2 Corinthians
    {48, 6, 1092, 1097, 29060, 29208},   // Galatians
    {49, 6, 1098, 1103, 29209, 29363},   // Ephesians
    {50, 4, 1104, 1107, 29364, 29467},   // Philippians
    {51, 4, 1108, 1111, 29468, 29562},   // Colossians
    {52, 5, 1112, 1116, 29563, 29651},   // 1 Thessalonians
    {53, 3, 1117, 1119, 29652, 29698},   // 2 Thessalonians
    {54, 6, 1120, 1125, 29699, 29811},   // 1 Timothy
    {55, 4, 1126, 1129, 29812, 29894},   // 2 Timothy
    {56, 3, 1130, 1132, 29895, 29940},   // Titus
    {57, 1, 1133, 1133, 29941, 29965},   // Philemon
    {58, 13, 1134, 1146, 29966, 30268},  // Hebrews
    {59, 5, 1147, 1151, 30269, 30376},   // James
    {60, 5, 1152, 1156, 30377, 30481},   // 1 Peter
    {61, 3, 1157, 1159, 30482, 30542},   // 2 Peter
    {62, 5, 1160, 1164, 30543, 30647},   // 1 John
    {63, 1, 1165, 1165, 30648, 30660},   // 2 John
    {64, 1, 1166, 1166, 30661, 30674},   // 3 John
    {65, 1, 1167, 1167, 30675, 30699},   // Jude
    {66, 22, 1168, 1189, 30700, 31103},  // Revelation
};

TEST(VersificationTest, EveryBookLiesWhereStoredNotesExpectIt) {
  for (const BookLayout& layout : kBookLayouts) {
    SCOPED_TRACE(layout.book);
    const auto book = static_cast<BookNumber>(layout.book);
    EXPECT_EQ(V().ChaptersInBook(book), layout.chapters);
    EXPECT_EQ(V().ChapterIndexOf(book, 1), layout.firstChapterIndex);
    // The last index is the first plus the number of chapters less one, for Exodus 51 + 40 - 1 =
    // 90.
    EXPECT_EQ(V().ChapterIndexOf(book, static_cast<ChapterNumber>(layout.chapters)),
              layout.lastChapterIndex);
    EXPECT_EQ(V().VerseIndexOf(book, 1, 1), layout.firstVerse);
    EXPECT_EQ(V().LastVerseOfBook(book), layout.lastVerse);
  }
  // The totals equal the ends of the table's last row, so nothing may be numbered after
  // Revelation.
  EXPECT_EQ(V().ChapterCount(), 1189);
  EXPECT_EQ(V().LastVerse(), 31103);
}

struct TripleCase {
  int book, chapter, verse;
  VerseIndex index;
};

// Mixes first and last verses of books with triples just outside the valid range. {1, 1, 32} shows
// why the range check is needed: Genesis 1 has 31 verses, so simply counting on would give 32, the
// index of Genesis 2:1, instead of 0.
TEST(VersificationTest, VerseIndexOfTriples) {
  const TripleCase cases[] = {
      {1, 1, 1, 1},        {1, 50, 26, 1533},  {2, 1, 1, 1534},   {19, 119, 176, 16075},
      {43, 3, 16, 26138},  {31, 1, 21, 22532}, {39, 4, 7, 23146}, {40, 1, 1, 23147},
      {66, 22, 21, 31103}, {66, 22, 22, 0},    {0, 1, 1, 0},      {1, 0, 1, 0},
      {1, 1, 0, 0},        {67, 1, 1, 0},      {1, 51, 1, 0},     {1, 1, 32, 0},
      {255, 255, 255, 0},
  };
  for (const TripleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.book << " " << c.chapter << ":" << c.verse);
    EXPECT_EQ(
        V().VerseIndexOf(static_cast<BookNumber>(c.book), static_cast<ChapterNumber>(c.chapter),
                         static_cast<VerseNumber>(c.verse)),
        c.index);
  }
}

// Walks the canon with a counter of its own, so a gap or a duplicate index breaks the match at the
// first verse affected. The ASSERT forms stop there, since one shift would make the verses after
// it fail as well.
TEST(VersificationTest, EveryVerseIndexDecodesAndEncodesBack) {
  VerseIndex expected = 1;
  for (int book = 1; book <= 66; ++book) {
    const auto b = static_cast<BookNumber>(book);
    for (int chapter = 1; chapter <= V().ChaptersInBook(b); ++chapter) {
      const auto c = static_cast<ChapterNumber>(chapter);
      for (int verse = 1; verse <= V().VersesInChapter(b, c); ++verse, ++expected) {
        const VerseTriple triple = V().Decode(expected);
        ASSERT_EQ(triple, (VerseTriple{b, c, static_cast<VerseNumber>(verse)})) << expected;
        ASSERT_EQ(V().VerseIndexOf(triple.book, triple.chapter, triple.verse), expected);
        ASSERT_EQ(V().BookOf(expected), b);
        ASSERT_EQ(V().ChapterOf(expected, b), c);
        ASSERT_EQ(V().VerseOf(expected), verse);
      }
    }
  }
  // One past the last verse, because the counter also steps after Revelation 22:21. A chapter or
  // verse count that is too small would end the loops early and show here.
  EXPECT_EQ(expected, 31104);
}

// The decoder remembers one chapter: in canon order every verse but a chapter's first is a hit,
// and in random order with invalid indexes between (which must not touch what it remembers)
// every answer is still Decode's.
TEST(VersificationTest, TheDecoderAnswersAsDecodeInAnyOrder) {
  VerseDecoder inOrder;
  // Starts and ends on an invalid index, 0 and 31104, so the decoder is also asked before it has a
  // chapter to remember.
  for (VerseIndex index = 0; index <= 31104; ++index) {
    ASSERT_EQ(inOrder.Decode(index), V().Decode(index)) << index;
  }
  VerseDecoder anyOrder;
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> near(-200, 200);
  int index = 1;
  for (int step = 0; step < 20000; ++step) {
    // Every seventh step, the first included, jumps anywhere in 0 to 65535, where 34433 of the
    // 65536 values are invalid. The other steps move at most 200 verses, which often stays in the
    // same chapter or one close by. The clamp to 31200 lets them run a little past the last verse,
    // 31103, and brings them back after a far jump. index is an int so that a sum below zero
    // reaches the clamp as a negative number.
    index = step % 7 == 0 ? static_cast<int>(generator() % 65536)
                          : std::clamp(index + near(generator), 0, 31200);
    const auto verse = static_cast<VerseIndex>(index);
    ASSERT_EQ(anyOrder.Decode(verse), V().Decode(verse)) << verse;
  }
}

TEST(VersificationTest, InvalidIndexesDecodeToNothing) {
  // Just below the first verse, just above the last, and the largest 16-bit value.
  for (VerseIndex index : {VerseIndex{0}, VerseIndex{31104}, VerseIndex{65535}}) {
    EXPECT_EQ(V().Decode(index), VerseTriple{}) << index;
    EXPECT_EQ(V().VerseOf(index), 0) << index;
    EXPECT_FALSE(V().IsValidVerse(index));
  }
}

TEST(VersificationTest, ChapterLookupsOutsideABookGiveZero) {
  EXPECT_EQ(V().ChaptersInBook(0), 0);
  EXPECT_EQ(V().ChaptersInBook(67), 0);
  EXPECT_EQ(V().LastVerseOfChapter(1, 0), 0);
  EXPECT_EQ(V().LastVerseOfChapter(1, 1), 31);
  EXPECT_EQ(V().VersesInChapter(19, 119), 176);
  EXPECT_EQ(V().VersesInChapter(39, 4), 7);
  // Genesis has 50 chapters, so 51 must give 0 rather than run on into Exodus, whose first chapter
  // has index 51.
  EXPECT_EQ(V().VersesInChapter(1, 51), 0);
  // Psalms begins at chapter index 479, so its chapter 119 is 479 + 118 = 597.
  EXPECT_EQ(V().ChapterIndexOf(19, 119), 597);
  EXPECT_EQ(V().ChapterIndexOf(0, 1), 0);
}

TEST(VersificationTest, ConstructingAgainDoesNotSumTheTablesTwice) {
  // If construction summed tables that an earlier instance had already summed, the running totals
  // would come out higher than 31103 and 1534.
  const Versification second;
  EXPECT_EQ(second.LastVerse(), 31103);
  // Asks the shared instance after the second construction, so a change made to its totals would
  // show as well.
  EXPECT_EQ(V().VerseIndexOf(2, 1, 1), 1534);
}

}  // namespace
}  // namespace vellix
