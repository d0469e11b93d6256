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

}  // namespace vellix
