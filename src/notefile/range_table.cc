// Writing, deleting and reading range-table entries.
#include "notefile/range_table.h"

#include <algorithm>
#include <cstring>

#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "notefile/range_entry_plan.h"

namespace vellix {
namespace {

constexpr std::uint32_t kEntryDataSize = 4;

// Adds one entry; a failure is reported with the box failure names, or only returned when failure
// is empty.
Status AddEntry(IndexFile& index, int table, VerseIndex verse, NoteKey key,
                std::string_view failure) {
  index.prepadd();
  const auto keyBytes = KeyBytes(verse);
  const auto data = KeyBytes(key);
  if (index.add(table, keyBytes.data(), index.currentRef(), data.data(), kEntryDataSize) !=
      kIndexOk) {
    if (failure.empty()) return index.lastError();
    return ReportFailure(index.lastError().kind(), failure, kErrorCaption);
  }
  return Status::Ok();
}

// Without a current key this is false, so the loops that walk the entries of one verse also stop
// when the index has no position left.
bool CurrentKeyIs(const IndexFile& index, VerseIndex verse) {
  const void* key = index.currentKey();
  return key != nullptr && VerseKeyValue(key) == verse;
}

// Deletes the entries under verse whose data is key. firstFailure reports a failure at the first
// entry under the verse, laterFailure one at a later entry.
Status DeleteEntriesUnder(IndexFile& index, int table, VerseIndex verse, NoteKey key,
                          std::string_view firstFailure, std::string_view laterFailure) {
  const auto keyBytes = KeyBytes(verse);
  unsigned char data[kEntryDataSize] = {};
  // Besides filling data, find leaves the index positioned on the first entry under the verse,
  // from which the loop below steps on.
  const int found = index.find(table, keyBytes.data(), 0, data, kEntryDataSize);
  if (found == kIndexFailed)
    return ReportFailure(index.lastError().kind(), firstFailure, kErrorCaption);
  // A verse without entries is no failure; there is simply nothing to delete.
  if (found != kIndexFoundKey) return Status::Ok();
  // The first entry is tested here because find has already read it; the loop steps before it
  // tests.
  if (NoteKeyValue(data) == key &&
      index.remove(table, keyBytes.data(), index.currentRef()) != kIndexOk) {
    return ReportFailure(index.lastError().kind(), firstFailure, kErrorCaption);
  }
  while (CurrentKeyIs(index, verse)) {
    const int step = index.next(table, data, kEntryDataSize);
    if (step == kIndexFailed)
      return ReportFailure(index.lastError().kind(), laterFailure, kErrorCaption);
    if (step != kIndexOk) return Status::Ok();
    // The verse is checked again because next may have moved on to the following verse, where a
    // note over several verses has an entry with the same key. Without this check, that entry's
    // reference would be passed to remove together with this verse's key bytes.
    if (CurrentKeyIs(index, verse) && NoteKeyValue(data) == key &&
        index.remove(table, keyBytes.data(), index.currentRef()) != kIndexOk) {
      return ReportFailure(index.lastError().kind(), laterFailure, kErrorCaption);
    }
  }
  return Status::Ok();
}

constexpr std::string_view kAddRangeFailed = "Save Range Error: Add Range Failed";
constexpr std::string_view kAddWholeChapterFailed =
    "Save Range Error: Add Whole Chapter Range Failed";
constexpr std::string_view kDeleteRangeFailed = "Delete Range Error: Delete Range Failed";
constexpr std::string_view kDeleteWholeChapterFailed =
    "Delete Range Error: Delete WHOLE_CHAPTER_TABLE Failed";

Status SaveRangeOfPlan(NoteFile& file, const RangeEntryPlan& plan, bool reported);

}  // namespace

Status SaveRange(NoteFile& file, const Reference& reference) {
  return SaveRangeOfPlan(file, PlanRangeEntries(reference), true);
}

Status SaveRange(NoteFile& file, NoteKey key) {
  return SaveRangeOfPlan(file, PlanRangeEntries(key), true);
}

Status SaveRangeUnreported(NoteFile& file, NoteKey key) {
  return SaveRangeOfPlan(file, PlanRangeEntries(key), false);
}

// Walks the entries under the verse one by one, so the cost grows with the number of notes there.
// It moves the index's current position, which a caller in the middle of its own walk must allow
// for.
bool HasRangeEntry(NoteFile& file, int table, VerseIndex verse, NoteKey key) {
  IndexFile& index = file.Index();
  const auto keyBytes = KeyBytes(verse);
  unsigned char data[kEntryDataSize] = {};
  if (index.find(table, keyBytes.data(), 0, data, kEntryDataSize) != kIndexFoundKey) return false;
  while (CurrentKeyIs(index, verse)) {
    if (NoteKeyValue(data) == key) return true;
    if (index.next(table, data, kEntryDataSize) != kIndexOk) return false;
  }
  return false;
}

namespace {

Status SaveRangeOfPlan(NoteFile& file, const RangeEntryPlan& plan, bool reported) {
  IndexFile& index = file.Index();
  const std::string_view rangeFailed = reported ? kAddRangeFailed : std::string_view();
  const std::string_view wholeChapterFailed =
      reported ? kAddWholeChapterFailed : std::string_view();
  const auto addVerse = [&](VerseIndex v) {
    return AddEntry(index, RANGE_TABLE, v, plan.key, rangeFailed);
  };
  if (Status added = ForEachVerse(plan.startVerses, addVerse); !added.ok()) return added;
  if (Status added = ForEachVerse(plan.endVerses, addVerse); !added.ok()) return added;
  return ForEachWholeChapter(plan.middle, [&](VerseIndex w) {
    return AddEntry(index, WHOLE_CHAPTER_TABLE, w, plan.key, wholeChapterFailed);
  });
}

}  // namespace

// The verses to visit are worked out again from the reference, not read from the file. A change to
// PlanRangeEntries therefore also changes which stored entries are found here, and entries written
// under the earlier plan could be left behind.
Status DeleteRange(NoteFile& file, const Reference& reference) {
  IndexFile& index = file.Index();
  const RangeEntryPlan plan = PlanRangeEntries(reference);
  const auto deleteVerse = [&](VerseIndex v) {
    return DeleteEntriesUnder(index, RANGE_TABLE, v, plan.key, kDeleteRangeFailed,
                              kDeleteRangeFailed);
  };
  if (Status deleted = ForEachVerse(plan.startVerses, deleteVerse); !deleted.ok()) return deleted;
  if (Status deleted = ForEachVerse(plan.endVerses, deleteVerse); !deleted.ok()) return deleted;
  return ForEachWholeChapter(plan.middle, [&](VerseIndex w) {
    return DeleteEntriesUnder(index, WHOLE_CHAPTER_TABLE, w, plan.key, kDeleteRangeFailed,
                              kDeleteWholeChapterFailed);
  });
}

std::uint16_t RangeEntryCursor::Next(std::span<char> text) {
  if (ended) return 0;
  IndexFile& index = file.Index();
  const auto keyBytes = KeyBytes(verse);
  unsigned char data[kEntryDataSize] = {};
  // An entry whose note does not cover the verse (only another program writes one) is stepped
  // over, as if it were not there.
  do {
    // The first step finds the first entry under the verse; each later one the entry after the
    // cursor's own (verse, ref), which also steps over that entry exactly when it was deleted.
    const int found = started ? index.after(table, keyBytes.data(), ref, data, kEntryDataSize)
                              : index.find(table, keyBytes.data(), 0, data, kEntryDataSize);
    // find reports a hit in a range table as kIndexFoundKey, after as kIndexOk.
    const int hit = started ? kIndexOk : kIndexFoundKey;
    started = true;
    if (found != hit || !CurrentKeyIs(index, verse)) {
      ended = true;
      return 0;
    }
    ref = index.currentRef();
  } while (!IsCoveringEntry(table, verse, NoteKeyValue(data)));
  if (!text.empty()) {
    const std::string_view keyText = NoteKeyToText(NoteKeyValue(data));
    const std::size_t count = std::min(keyText.size(), text.size() - 1);
    std::memcpy(text.data(), keyText.data(), count);
    text[count] = '\0';
  }
  return 1;
}

}  // namespace vellix
