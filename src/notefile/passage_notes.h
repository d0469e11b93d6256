// The notes of one note file that overlap a passage, found through the note keys and the range
// tables so that the cost grows with the notes near the passage, not with all notes of the file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "notefile/note_file.h"
#include "reftext/note_key.h"
#include "scripture/scripture_limits.h"

namespace vellix {

// A note as the passage calls give it: its key, and when asked, the first bytes of its text (up to
// its first zero byte) and the length of its whole text. A note whose record was read has the
// TextFingerprint of the record as stored (fingerprinted), which its dates compare with its
// history in the same read scope instead of reading the record again.
struct StoredNote {
  NoteKey key = kSummaryKey;
  std::string text;
  std::uint32_t length = 0;
  bool fingerprinted = false;
  std::uint64_t fingerprint = 0;

  VerseIndex First() const noexcept { return key.First(); }
  VerseIndex Last() const noexcept { return key.Last(); }
};

// Appends every note of file whose first verse is at or before last and whose last verse is at or
// after first (first <= last, both valid verses), in key order; a record under a key that names no
// passage (NamesPassage, which only another program can store) is passed over here and in the
// calls below. Notes ending inside the passage
// are one scan of the keys (first << 16) to (last << 16 | 0xFFFF), since keys order by last verse;
// notes reaching beyond it all cover verse last, and come from the entries under last in
// RANGE_TABLE, under verse 1 of its chapter in WHOLE_CHAPTER_TABLE, and the exact keys of its
// whole chapter and its whole book. An entry whose note does not cover what it stands under
// (IsCoveringEntry, range_entry_plan.h) or whose note record the file does not hold names no note
// (only another program stores one); so every note appended overlaps the passage and is a record
// of the file, with or without texts. With textBytes 0 no text is read (text empty, length 0, not
// fingerprinted); otherwise text holds at most textBytes bytes and length the whole text's length,
// and each record is read once. The file is
// activated and inside the caller's read scope; a read the file fails is reported ("The notes could
// not be read: " and why, caption "Error") and returned, out then holding what was found before.
Status AppendNotesOverlapping(NoteFile& file, VerseIndex first, VerseIndex last,
                              std::uint32_t textBytes, std::vector<StoredNote>& out);

// The same without texts: appends only the keys of those notes, in the same order.
Status AppendNoteKeysOverlapping(NoteFile& file, VerseIndex first, VerseIndex last,
                                 std::vector<NoteKey>& out);

// The pieces of it, for a caller that reads a long passage in steps, asking its host between them:
// - at most limit of the notes whose keys lie in [from, to], in key order, each passed to visit
//   with its whole text; next then holds the key to go on from, or 0 when no note of the range is
//   left;
// - the keys of the notes that cover verse (a valid verse) and end after it, appended to out in key
//   order, each once;
// - the notes under keys, each passed to visit with its whole text; a key whose note is gone (an
//   entry left by another program) is passed over.
// Failures as above.
using StoredNoteVisit = std::function<void(NoteKey key, std::string_view text)>;
Status VisitNotesBetween(NoteFile& file, NoteKey from, NoteKey to, std::size_t limit,
                         const StoredNoteVisit& visit, NoteKey& next);
Status AppendKeysReachingBeyond(NoteFile& file, VerseIndex verse, std::vector<NoteKey>& out);
Status VisitNotesOfKeys(NoteFile& file, std::span<const NoteKey> keys,
                        const StoredNoteVisit& visit);

// The notes of the whole file into count: its records under keys that name a passage, so neither
// the summary record nor a record another program stored under another key. The file is
// activated and inside the caller's read scope (count 0 when its database is not open); a failed
// read is reported as above and returned.
Status CountNotes(NoteFile& file, std::uint32_t& count);

}  // namespace vellix
