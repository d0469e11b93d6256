// Which range-table entries a note's reference needs: the verses of its first and last chapters in
// RANGE_TABLE, and verse 1 of every whole chapter between them in WHOLE_CHAPTER_TABLE, each entry
// carrying the note's key.
#pragma once

#include "common/status.h"
#include "reftext/note_key.h"
#include "reftext/reference.h"
#include "scripture/scripture_limits.h"

namespace vellix {

// Verses first to last, both included; empty when first is 0.
struct VerseSpan {
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  bool empty() const noexcept { return first == kNoVerse; }
  friend bool operator==(const VerseSpan&, const VerseSpan&) = default;
};

// For a reference R that parses, S is R's first chapter and E its last:
// - startVerses: R.start to the smaller of R.end and the last verse of S;
// - endVerses: verse 1 of E to R.end, when R.end lies beyond S; else empty;
// - middle: the verses strictly between S and E, when at least one chapter lies between them
//   (verse 1 of E - 1 > last verse of S + 1); else empty. It always covers whole chapters.
// A reference that does not parse has key 0 and no entries.
struct RangeEntryPlan {
  NoteKey key = kSummaryKey;
  VerseSpan startVerses;
  VerseSpan endVerses;
  VerseSpan middle;
};

RangeEntryPlan PlanRangeEntries(const Reference& reference);
// The same for the passage a stored note key names: the key's low half its first verse, its high
// half its last. A key whose halves are not valid verses in order has no entries.
RangeEntryPlan PlanRangeEntries(NoteKey key);

// Whether an entry of a range table under verse with data key is one a save can have written: key
// names a passage (NamesPassage) that covers verse, in RANGE_TABLE (table 2), or the whole chapter
// verse lies in, in WHOLE_CHAPTER_TABLE (table 3). Only another program stores other entries (one
// under Genesis 1:31 whose note is on Genesis 5:1-6:3, say); every lookup passes over them, since
// the note they name does not cover the verse they stand under.
bool IsCoveringEntry(int table, VerseIndex verse, NoteKey key) noexcept;

// Calls visit(v) for every verse of span in order, and stops at the first visit that fails.
template <typename Visit>
Status ForEachVerse(const VerseSpan& span, Visit visit);

// Calls visit(w) for verse 1 of every chapter of middle in order, and stops at the first visit that
// fails. A middle that crosses from one book into the next gives every whole chapter of each book
// it covers.
template <typename Visit>
Status ForEachWholeChapter(const VerseSpan& middle, Visit visit);

// The verse after the last verse of w's chapter; 0 when w is not a valid verse or its chapter is
// the last of the canon.
VerseIndex FirstVerseOfNextChapter(VerseIndex w) noexcept;

template <typename Visit>
Status ForEachVerse(const VerseSpan& span, Visit visit) {
  if (span.empty()) return Status::Ok();
  for (unsigned v = span.first; v <= span.last; ++v) {
    if (Status visited = visit(static_cast<VerseIndex>(v)); !visited.ok()) return visited;
  }
  return Status::Ok();
}

template <typename Visit>
Status ForEachWholeChapter(const VerseSpan& middle, Visit visit) {
  if (middle.empty()) return Status::Ok();
  for (VerseIndex w = middle.first; w != kNoVerse && w <= middle.last;
       w = FirstVerseOfNextChapter(w)) {
    if (Status visited = visit(w); !visited.ok()) return visited;
  }
  return Status::Ok();
}

}  // namespace vellix
