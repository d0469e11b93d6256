// Planning the range-table entries of a reference.
#include "notefile/range_entry_plan.h"

#include <algorithm>

#include "indexlib/index_file.h"
#include "scripture/versification.h"

namespace vellix {

// Verse indexes run on across chapter and book boundaries, so one past a chapter's last verse is
// verse 1 of the next chapter, even in the next book.
VerseIndex FirstVerseOfNextChapter(VerseIndex w) noexcept {
  const Versification& v = TheVersification();
  if (!v.IsValidVerse(w)) return kNoVerse;
  const BookNumber book = v.BookOf(w);
  const VerseIndex last = v.LastVerseOfChapter(book, v.ChapterOf(w, book));
  // Tested before the addition, so the result never passes the canon's end; the kNoVerse returned
  // ends the loop in ForEachWholeChapter.
  if (last == kNoVerse || last >= v.LastVerse()) return kNoVerse;
  return static_cast<VerseIndex>(last + 1);
}

bool IsCoveringEntry(int table, VerseIndex verse, NoteKey key) noexcept {
  const Versification& v = TheVersification();
  if (!NamesPassage(key) || !v.IsValidVerse(verse)) return false;
  // The span the key must cover is the verse alone, widened to its whole chapter for the chapter
  // table.
  auto first = verse;
  auto last = verse;
  if (table == kWholeChapterIndex) {
    const BookNumber book = v.BookOf(verse);
    const ChapterNumber chapter = v.ChapterOf(verse, book);
    first = v.VerseIndexOf(book, chapter, 1);
    last = v.LastVerseOfChapter(book, chapter);
  }
  return key.First() <= first && key.Last() >= last;
}

RangeEntryPlan PlanRangeEntries(const Reference& reference) {
  if (!reference.Range().IsValid()) return {reference.Key(), {}, {}, {}};
  return PlanRangeEntries(reference.Key());
}

// Genesis 1:30-3:2, for example, gives startVerses 1:30-1:31, endVerses 3:1-3:2 and middle
// 2:1-2:25.
RangeEntryPlan PlanRangeEntries(NoteKey key) {
  RangeEntryPlan plan;
  plan.key = key;
  const Versification& v = TheVersification();
  const VerseIndex start = key.First();
  const VerseIndex end = key.Last();
  if (key == kSummaryKey || !v.IsValidVerse(start) || !v.IsValidVerse(end) || end < start) {
    return plan;
  }
  const BookNumber startBook = v.BookOf(start);
  const VerseIndex lastOfStartChapter =
      v.LastVerseOfChapter(startBook, v.ChapterOf(start, startBook));
  plan.startVerses = {start, std::min(end, lastOfStartChapter)};
  // A note within one chapter stops here; going on would list its verses again in endVerses.
  if (end <= lastOfStartChapter) return plan;

  const BookNumber endBook = v.BookOf(end);
  const VerseIndex firstOfEndChapter = v.VerseIndexOf(endBook, v.ChapterOf(end, endBook), 1);
  plan.endVerses = {firstOfEndChapter, end};
  // Both are valid verses here: the first chapter ends before the last one begins.
  const VerseIndex lo = static_cast<VerseIndex>(lastOfStartChapter + 1);
  const VerseIndex hi = static_cast<VerseIndex>(firstOfEndChapter - 1);
  // With adjacent chapters hi is one less than lo, and middle stays empty.
  if (hi > lo) plan.middle = {lo, hi};
  return plan;
}

}  // namespace vellix
