// The range entries a reference needs.
#include "notefile/range_entry_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripture/versification.h"

namespace vellix {
namespace {

// Checks how a reference is cut into inclusive spans of running verse numbers: the verses in its
// start chapter, those in its end chapter, and the whole chapters between. Expected spans are
// plain numbers or come from V, which looks a number up by book, chapter and verse. The walk over
// whole chapters is then run on such middle spans, and the last test covers which references need
// entries at all.
VerseIndex V(BookNumber book, ChapterNumber chapter, VerseNumber verse) {
  return TheVersification().VerseIndexOf(book, chapter, verse);
}

std::vector<VerseIndex> WholeChapters(const VerseSpan& middle) {
  std::vector<VerseIndex> starts;
  const Status visited = ForEachWholeChapter(middle, [&](VerseIndex w) {
    starts.push_back(w);
    return Status::Ok();
  });
  // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
  // to return a vector.
  EXPECT_TRUE(visited.ok());
  return starts;
}

TEST(RangeEntryPlanTest, PiecesOfAReference) {
  struct Case {
    std::string reference;
    VerseSpan start, end, middle;
  };
  // Genesis 1 is verses 1 to 31 and Genesis 2 is 32 to 56, so 1:29-3:2 splits into 29-31, 32-56
  // and 57-58. A range inside one chapter lies wholly in the start span, and {} is expected where
  // a piece does not exist.
  const Case cases[] = {
      {"Gen 1:29-3:2", {29, 31}, {57, 58}, {32, 56}},
      {"Gen 1:1-5", {1, 5}, {}, {}},
      {"Gen 1:30-2:25", {30, 31}, {32, 56}, {}},  // adjacent chapters: nothing between
      {"Gen 1:1", {1, 1}, {}, {}},
      {"Gen 50:26-Exod 1:1", {V(1, 50, 26), V(1, 50, 26)}, {V(2, 1, 1), V(2, 1, 1)}, {}},
      {"Rev 21:1-22:21", {V(66, 21, 1), V(66, 21, 27)}, {V(66, 22, 1), 31103}, {}},
      {"Gen 49:1-Exod 2:3",
       {V(1, 49, 1), V(1, 49, 33)},
       {V(2, 2, 1), V(2, 2, 3)},
       {V(1, 50, 1), V(2, 1, 22)}},
      {"Summary", {}, {}, {}},
      {"Gen 51:1", {}, {}, {}},
      {"", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const RangeEntryPlan plan = PlanRangeEntries(Reference(c.reference));
    EXPECT_EQ(plan.key, NoteKeyFromText(c.reference)) << c.reference;
    EXPECT_EQ(plan.startVerses, c.start) << c.reference;
    EXPECT_EQ(plan.endVerses, c.end) << c.reference;
    EXPECT_EQ(plan.middle, c.middle) << c.reference;
  }
}

TEST(RangeEntryPlanTest, WholeChaptersBetweenRunAcrossBooksAndStopAtTheEnd) {
  EXPECT_EQ(WholeChapters({32, 56}), std::vector<VerseIndex>{32});
  EXPECT_EQ(WholeChapters(PlanRangeEntries(Reference("Gen 49:1-Exod 2:3")).middle),
            (std::vector<VerseIndex>{V(1, 50, 1), V(2, 1, 1)}));
  EXPECT_EQ(WholeChapters(PlanRangeEntries(Reference("Mal 3:1-Matt 2:1")).middle),
            (std::vector<VerseIndex>{V(39, 4, 1), V(40, 1, 1)}));
  EXPECT_EQ(WholeChapters(PlanRangeEntries(Reference("Rev 20:1-22:21")).middle),
            std::vector<VerseIndex>{V(66, 21, 1)});
  EXPECT_EQ(WholeChapters({V(66, 22, 1), 31103}), std::vector<VerseIndex>{V(66, 22, 1)});
  // Chapters 2 to 49 lie between, which makes 48.
  EXPECT_EQ(WholeChapters(PlanRangeEntries(Reference("Gen 1:29-50:1")).middle).size(), 48u);
  EXPECT_TRUE(WholeChapters({}).empty());
  // 31103 is Revelation 22:21, the last verse, so no chapter follows it.
  EXPECT_EQ(FirstVerseOfNextChapter(31103), kNoVerse);
  EXPECT_EQ(FirstVerseOfNextChapter(0), kNoVerse);
}

// One whole chapter and one whole book are found by their exact keys; a run of whole books or a
// whole-chapter shape across books has no key a lookup asks for, so it needs entries too.
TEST(RangeEntryPlanTest, RangesOfSeveralVersesNeedEntriesUnlessOneWholeChapterOrBook) {
  // Gen 1:1-50:25 ends one verse before 50:26, the end of the book, so it does not count as the
  // whole book.
  for (const char* reference : {"Gen 1:1-2", "Gen 1:29-3:2", "Gen 1:1-50:25", "Gen 2:1-3:24",
                                "Gen 1:1-Exod 40:38", "Lev 1:1-Num 36:13", "Gen 2:1-Exod 2:25"}) {
    EXPECT_TRUE(Reference(reference).NeedsRangeEntries()) << reference;
  }
  for (const char* reference : {"Gen 1:1", "Gen 2", "Gen", "Summary", "nonsense", ""}) {
    EXPECT_FALSE(Reference(reference).NeedsRangeEntries()) << reference;
  }
}

// Every entry a save writes is one whose note covers what it stands under, so the lookups, which
// pass over every other entry, lose none; the entries only another program writes are not.
TEST(RangeEntryPlanTest, EveryPlannedEntryCoversItsVerseAndNoStrayOneDoes) {
  constexpr int kRange = 2, kWholeChapter = 3;
  for (const char* reference :
       {"Gen 1:29-3:2", "Gen 1:1-5", "Gen 49:1-Exod 2:3", "Lev 1:1-Num 36:13", "Gen 2:1-Exod 2:25",
        "Mal 3:1-Matt 2:1", "Rev 20:1-22:21"}) {
    SCOPED_TRACE(reference);
    const RangeEntryPlan plan = PlanRangeEntries(Reference(reference));
    for (const VerseSpan& span : {plan.startVerses, plan.endVerses}) {
      EXPECT_TRUE(ForEachVerse(span, [&](VerseIndex v) {
                    EXPECT_TRUE(IsCoveringEntry(kRange, v, plan.key)) << v;
                    return Status::Ok();
                  }).ok());
    }
    for (const VerseIndex w : WholeChapters(plan.middle)) {
      EXPECT_TRUE(IsCoveringEntry(kWholeChapter, w, plan.key)) << w;
    }
  }
  struct Stray {
    int table;
    VerseIndex verse;
    NoteKey key;
  };
  const NoteKey genesis5v1To6v3 = NoteKeyOf(V(1, 5, 1), V(1, 6, 3));
  const Stray strays[] = {
      {kRange, 31, genesis5v1To6v3},           // the note begins after the verse
      {kRange, 10, NoteKeyOf(2, 5)},           // and ends before it
      {kWholeChapter, 32, genesis5v1To6v3},    // a chapter before the note
      {kWholeChapter, 32, NoteKeyOf(29, 34)},  // part of the chapter only
      {kWholeChapter, 32, NoteKeyOf(33, 80)},  // from its second verse on
      {kRange, 31, NoteKeyOf(40, 3)},          // a key that names no passage
      {kRange, 0, NoteKeyOf(1, 5)},            // a verse that does not exist
  };
  for (const Stray& s : strays) {
    EXPECT_FALSE(IsCoveringEntry(s.table, s.verse, s.key)) << s.table << " " << s.verse;
  }
}

}  // namespace
}  // namespace vellix
