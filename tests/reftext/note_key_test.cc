// Note keys from and to reference text, and the tests that decide whether a note needs range
// entries.
#include "reftext/note_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scripture/versification.h"

namespace vellix {
namespace {

NoteKey Key(VerseIndex start, VerseIndex end) { return (NoteKey{end} << 16) | start; }

TEST(NoteKeyTest, FromText) {
  EXPECT_EQ(NoteKeyFromText("Gen 1:1"), Key(1, 1));
  EXPECT_EQ(NoteKeyFromText("Gen 1:1-5"), Key(1, 5));
  EXPECT_EQ(NoteKeyFromText("Exod 1:1"), Key(1534, 1534));
  EXPECT_EQ(NoteKeyFromText("Summary"), 0u);
  EXPECT_EQ(NoteKeyFromText("summary"), 0u);  // not the summary's name, but it names no passage
  EXPECT_EQ(NoteKeyFromText(" Summary"), 0u);
  EXPECT_EQ(NoteKeyFromText(""), 0u);
  EXPECT_EQ(NoteKeyFromText("Rev 22:21"), Key(31103, 31103));
}

struct KeyTextCase {
  NoteKey key;
  const char* text;
};

TEST(NoteKeyTest, ToText) {
  const VerseIndex gen50_1 = TheVersification().VerseIndexOf(1, 50, 1);
  const KeyTextCase cases[] = {
      {0, "Summary"},
      {Key(1, 5), "Genesis 1:1-5"},
      {Key(5, 1), "Genesis 1:1-5"},
      {Key(gen50_1, 1538), "Ge 50:1 - Exodus 1:5"},
      {Key(1, 2746), "Ge 1:1 - Exodus 40:3"},  // 21 characters even so: the first 20 are kept
      {Key(1, 0), " 0"},
      {Key(0, 7), " 0"},
      {Key(31104, 31104), " 0"},
      {0xFFFFFFFFu, " 0"},
  };
  for (const KeyTextCase& c : cases) {
    const char* text = NoteKeyToText(c.key);
    EXPECT_STREQ(text, c.text) << std::hex << c.key;
    EXPECT_LE(std::strlen(text), 20u);
  }
}

struct WholeCase {
  std::string ref;
  bool wholeBook, wholeChapter;
};

TEST(NoteKeyTest, WholeBookAndWholeChapter) {
  const WholeCase cases[] = {
      {"Gen", true, false},
      {"Gen 1:1-Exod 40:38", true, false},
      {"Gen 1:1-50:25", false, false},
      {"Gen 2", false, true},
      {"Gen 2:1-3:24", false, false},
      {"Gen 2:1-Exod 2:25", false, true},  // chapter 2 to chapter 2; the books are not compared
      {"Obad", true, true},
      {"Gen 1:1", false, false},
      {"Gen 1:1-5", false, false},
      {"nothing", true, true},  // a text that names no passage passes both tests
  };
  for (const WholeCase& c : cases) {
    EXPECT_EQ(IsWholeBookText(c.ref), c.wholeBook) << c.ref;
    EXPECT_EQ(IsWholeChapterText(c.ref), c.wholeChapter) << c.ref;
  }
}

TEST(NoteKeyTest, RangeStartAndEnd) {
  EXPECT_EQ(RangeStartOfText("Gen 1:1-5"), 1);
  EXPECT_EQ(RangeEndOfText("Gen 1:1-5"), 5);
  EXPECT_EQ(RangeStartOfText("Gen 1-3"), 0);
  EXPECT_EQ(RangeEndOfText("Gen 1-3"), 0);
}

}  // namespace
}  // namespace vellix
