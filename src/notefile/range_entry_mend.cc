// Finding and mending notes across books that were stored without range entries.
#include "notefile/range_entry_mend.h"

#include <limits>

#include "notefile/range_table.h"
#include "reftext/verse_range.h"
#include "scripture/versification.h"

namespace vellix {

bool IsCrossBookWholeKey(NoteKey key) noexcept {
  const Versification& v = TheVersification();
  const VerseIndex first = key.First();
  const VerseIndex last = key.Last();
  if (!v.IsValidVerse(first) || !v.IsValidVerse(last) || last < first) return false;
  if (v.BookOf(first) == v.BookOf(last)) return false;
  VerseValue start;
  VerseValue end;
  start.Set(first);
  end.Set(last);
  const VerseRange range(start, end);
  return IsWholeBooks(range) || IsWholeChapter(range);
}

namespace {

// The keys of the file's notes that IsCrossBookWholeKey holds for and whose first verse has no
// RANGE_TABLE entry of theirs; false when the scan of the keys failed.
bool FindNotesLackingRangeEntries(NoteFile& file, std::vector<NoteKey>& lacking) {
  std::vector<NoteKey> candidates;
  const int scanned = file.Index().scan(1, std::numeric_limits<std::uint32_t>::max(), false,
                                        [&](std::uint32_t key, std::string_view) {
                                          if (IsCrossBookWholeKey(key)) candidates.push_back(key);
                                          return true;
                                        });
  if (scanned != kIndexOk) return false;
  for (const NoteKey key : candidates) {
    if (!HasRangeEntry(file, RANGE_TABLE, key.First(), key)) {
      lacking.push_back(key);
    }
  }
  return true;
}

}  // namespace

std::vector<NoteKey> UnmendedKeysCovering(NoteFile& file, VerseIndex verse) {
  std::vector<NoteKey> keys;
  for (const NoteKey key : file.UnmendedKeys()) {
    if (key.First() <= verse && verse <= key.Last() && file.NoteExists(key) &&
        !HasRangeEntry(file, RANGE_TABLE, key.First(), key)) {
      keys.push_back(key);
    }
  }
  return keys;
}

bool MendRangeEntriesInTransaction(NoteFile& file) {
  std::vector<NoteKey> lacking;
  if (!FindNotesLackingRangeEntries(file, lacking)) return false;
  for (const NoteKey key : lacking) {
    if (!SaveRangeUnreported(file, key).ok()) return false;
  }
  file.Index().markFileExamined();
  return true;
}

void MendRangeEntries(NoteFile& file) {
  {
    WriteScope scope(file.Index());
    // A commit that fails rolls back; the next registration or write tries again.
    if (scope.ok() && MendRangeEntriesInTransaction(file) && scope.Commit().ok()) {
      file.SetUnmendedKeys({});
      return;
    }
  }
  // Until a write mends the file, the lookups read the notes that lack their entries by key.
  std::vector<NoteKey> lacking;
  const ReadScope scope(file.Index());
  if (FindNotesLackingRangeEntries(file, lacking)) {
    file.SetUnmendedKeys(std::move(lacking));
  }
}

}  // namespace vellix
