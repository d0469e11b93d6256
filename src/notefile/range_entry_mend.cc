// Finding and mending notes across books that were stored without range entries.
#include "notefile/range_entry_mend.h"

#include <limits>

#include "notefile/range_table.h"
#include "reftext/verse_range.h"
#include "scripture/versification.h"

namespace vellix {

// The low 16 bits of a key are the first verse and the high 16 bits the last: first verse 5 and
// last verse 9 give (9 << 16) | 5. An invalid or reversed pair gives false before any book is
// looked up.
bool IsCrossBookWholeKey(NoteKey key) noexcept {
  const Versification& v = TheVersification();
  const auto first = static_cast<VerseIndex>(key & 0xFFFF);
  const auto last = static_cast<VerseIndex>(key >> 16);
  if (!v.IsValidVerse(first) || !v.IsValidVerse(last) || last < first) return false;
  if (v.BookOf(first) == v.BookOf(last)) return false;
  VerseValue start;
  VerseValue end;
  start.Set(first);
  end.Set(last);
  const VerseRange range(start, end);
  return IsWholeBooks(range) || IsWholeChapter(range);
}

std::vector<NoteKey> NotesLackingRangeEntries(NoteFile& file) {
  std::vector<NoteKey> candidates;
  file.Index().scan(1, std::numeric_limits<std::uint32_t>::max(), false,
                    [&](std::uint32_t key, std::string_view) {
                      if (IsCrossBookWholeKey(key)) candidates.push_back(key);
                      return true;
                    });
  // The lookups below move the position of the same index, so they start only once the scan has
  // ended.
  std::vector<NoteKey> lacking;
  for (const NoteKey key : candidates) {
    // SaveRange adds the entry under a note's first verse before its others, so this one lookup
    // stands for the whole set.
    if (!HasRangeEntry(file, RANGE_TABLE, static_cast<VerseIndex>(key & 0xFFFF), key)) {
      lacking.push_back(key);
    }
  }
  return lacking;
}

void AddMissingRangeEntries(NoteFile& file, const std::vector<NoteKey>& keys) {
  if (keys.empty()) return;
  WriteScope scope(file.Index());
  if (!scope.ok()) return;
  for (const NoteKey key : keys) {
    if (!SaveRange(file, key).ok()) return;
  }
  // A commit that fails rolls back; the next registration tries again.
  (void)scope.Commit();
}

}  // namespace vellix
