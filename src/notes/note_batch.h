// Saving many notes at once: every note checked first as SAVENOTE checks it, then the notes of each
// file saved in one write transaction of that file.
#pragma once

#include <cstdint>

#include "vellixdb/vellixdb.h"

namespace vellix {

// The most notes one batch takes.
inline constexpr std::uint32_t kMaxBatchNotes = VX_SAVE_NOTES_MAX;

// VxSaveNotes of the caller's count notes, whose NULL texts read as empty: 0, writing nothing,
// when any note would be refused by SAVENOTE (a request that cannot be split, a code of no open
// file, a reference that names no passage, a text longer than 29999 characters), each reported
// with its place in the batch, or when count is above kMaxBatchNotes or notes is NULL with a count
// above 0 (reported). Otherwise the notes of each file, in the order the files first appear in
// the batch, are saved in one write transaction of that file (a later note on the same passage
// replaces an earlier one), all or none of them: a file whose transaction fails has reported it,
// is left as it was, and its notes are not counted. Returns the number of notes saved.
std::uint32_t SaveNotes(const VxNoteToSave* notes, std::uint32_t count);

// The latest time a dated note takes: 9999-12-31 23:59:59 UTC, the last second a four-digit year
// writes.
inline constexpr std::int64_t kLatestNoteTime = 253402300799;

// VxSaveDatedNotes: SaveNotes, each note's history entries at its own times. After the text's
// length each note's times are checked: a time below 0 or above kLatestNoteTime, or a made time
// after the changed time (0 read as the time of the call), refuses the batch, reported with the
// note's place. A note the save makes with a made time before its changed time keeps two entries
// (ChangeStamp); a note saved over keeps its entry at the changed time and its own made time.
std::uint32_t SaveDatedNotes(const VxDatedNoteToSave* notes, std::uint32_t count);

}  // namespace vellix
