// A reference parsed once: its shape, and that its key and its tests agree with the text functions.
#include "reftext/reference.h"

#include <gtest/gtest.h>

#include <string_view>

#include "scripture/versification.h"

namespace vellix {
namespace {

TEST(ReferenceTest, EveryShape) {
  struct Case {
    std::string_view text;
    ReferenceShape shape;
  };
  const Case cases[] = {
      {"Summary", ReferenceShape::kSummary},
      {"summary", ReferenceShape::kNone},
      {"nothing", ReferenceShape::kNone},
      {"", ReferenceShape::kNone},
      {"Gen 1:1", ReferenceShape::kSingleVerse},
      {"Jude 3", ReferenceShape::kSingleVerse},
      {"Gen 1:1-5", ReferenceShape::kInChapter},
      {"Gen 1:1,5", ReferenceShape::kInChapter},
      {"Gen 1:5-1", ReferenceShape::kNone},  // an end before the start names no passage
      {"Gen 1:29-3:2", ReferenceShape::kAcrossChapters},
      {"Gen 50:1-Exod 1:5", ReferenceShape::kAcrossBooks},
      {"Gen 2", ReferenceShape::kWholeChapter},
      {"Gen 2:1-Exod 2:25", ReferenceShape::kWholeChapter},  // the books are not compared
      {"Jude", ReferenceShape::kWholeBook},
      {"Obad", ReferenceShape::kWholeBook},
      {"Gen 1:1-50:26", ReferenceShape::kWholeBook},
      {"Gen 1:1-Exod 40:38", ReferenceShape::kWholeBook},
  };
  for (const Case& c : cases) {
    const Reference reference(c.text);
    EXPECT_EQ(reference.Shape(), c.shape) << c.text;
    EXPECT_EQ(reference.Text(), c.text);
    // The value answers what the text functions answer of the same text.
    EXPECT_EQ(reference.Key(), NoteKeyFromText(c.text)) << c.text;
    EXPECT_EQ(reference.NamesNoteRecord(),
              c.text == kSummaryReference || NoteKeyFromText(c.text) != kSummaryKey)
        << c.text;
    const bool crossesBooks = RangeStartOfText(c.text) != kNoVerse &&
                              TheVersification().BookOf(RangeStartOfText(c.text)) !=
                                  TheVersification().BookOf(RangeEndOfText(c.text));
    EXPECT_EQ(reference.CrossesBooks(), crossesBooks) << c.text;
    EXPECT_EQ(reference.NeedsRangeEntries(),
              RangeStartOfText(c.text) < RangeEndOfText(c.text) &&
                  ((!IsWholeBookText(c.text) && !IsWholeChapterText(c.text)) || crossesBooks))
        << c.text;
  }
}

}  // namespace
}  // namespace vellix
