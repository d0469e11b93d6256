// The host-side VerseIndex of vellix, built from the library's chapter and verse counts.
#include "passages/verse_numbering.h"

#include <gtest/gtest.h>

#include "passages/library_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

class VellixVerseNumberingTest : public ::testing::Test {
 protected:
  const VerseNumbering numbering_ = VerseNumbering::FromLibrary();
};

TEST_F(VellixVerseNumberingTest, CountsTheWholeCanon) {
  EXPECT_EQ(numbering_.BookCount(), 66);
  EXPECT_EQ(numbering_.LastVerse(), 31103);
}

struct IndexCase {
  VerseTriple verse;
  VerseIndex index;
};

// Known places of the numbering, and triples that name no verse (none read modulo 256).
constexpr IndexCase kIndexCases[] = {
    {{1, 1, 1}, 1},        {{1, 50, 26}, 1533},  {{2, 1, 1}, 1534},   {{19, 119, 176}, 16075},
    {{43, 3, 16}, 26138},  {{31, 1, 21}, 22532}, {{39, 4, 7}, 23146}, {{40, 1, 1}, 23147},
    {{66, 22, 21}, 31103}, {{66, 22, 22}, 0},    {{0, 1, 1}, 0},      {{67, 1, 1}, 0},
    {{1, 0, 1}, 0},        {{1, 51, 1}, 0},      {{1, 1, 0}, 0},      {{1, 1, 32}, 0},
    {{257, 1, 1}, 0},      {{1, 257, 1}, 0},     {{1, 1, 257}, 0},
};

TEST_F(VellixVerseNumberingTest, IndexOfKnownVerses) {
  for (const IndexCase& known : kIndexCases) {
    EXPECT_EQ(numbering_.IndexOf(known.verse), known.index)
        << known.verse.book << " " << known.verse.chapter << ":" << known.verse.verse;
  }
}

TEST_F(VellixVerseNumberingTest, IndexOfWideNumbersIsNone) {
  EXPECT_EQ(numbering_.IndexOf(1ull << 32 | 1, 1, 1), 0);
  EXPECT_EQ(numbering_.IndexOf(1, 1, ~0ull), 0);
}

TEST_F(VellixVerseNumberingTest, DecodeOutsideTheCanonIsNone) {
  EXPECT_EQ(numbering_.Decode(0), VerseTriple{});
  EXPECT_EQ(numbering_.Decode(31104), VerseTriple{});
  EXPECT_EQ(numbering_.Decode(65535), VerseTriple{});
}

// Every verse maps back to its index, and the library reads the text of the decoded verse as that
// same verse, so the host's numbering and the library's agree on all 31103 verses.
TEST_F(VellixVerseNumberingTest, EveryVerseMapsBack) {
  for (VerseIndex index = 1; index <= numbering_.LastVerse(); ++index) {
    const VerseTriple verse = numbering_.Decode(index);
    ASSERT_EQ(numbering_.IndexOf(verse), index);
    const std::string text = VerseText(verse);
    VerseTriple read;
    std::uint16_t endChapter = 0, endVerse = 0;
    GET_RANGE_VALUES(text.c_str(), &read.book, &read.chapter, &read.verse, &endChapter, &endVerse);
    ASSERT_EQ(read, verse) << index << " " << text;
    ASSERT_EQ(endChapter, verse.chapter) << index << " " << text;
    ASSERT_EQ(endVerse, verse.verse) << index << " " << text;
  }
}

TEST_F(VellixVerseNumberingTest, CountsMatchTheLibrary) {
  for (std::uint16_t book = 0; book <= 256; ++book) {
    EXPECT_EQ(numbering_.ChaptersInBook(book), book <= 255 ? NUMOFCHAPTERS(book) : 0) << book;
    for (std::uint16_t chapter = 0; chapter <= 151 && book <= 66; ++chapter) {
      EXPECT_EQ(numbering_.VersesInChapter(book, chapter), NUMOFVERSES(book, chapter))
          << book << " " << chapter;
    }
  }
}

}  // namespace
}  // namespace vellix::cli
