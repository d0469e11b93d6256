// Range entries for notes that were stored without them. Until runs of whole books
// ("Lev 1:1-Num 36:13") and whole-chapter shapes across books ("Gen 2:1-Exod 2:25") got the range
// entries of any other range across books, their notes were saved with none, and no lookup found
// them on any verse. Registration adds what such a file lacks, once.
#pragma once

#include <vector>

#include "notefile/note_file.h"
#include "reftext/note_key.h"

namespace vellix {

// Whether a note under key needs range entries although, saved before the mend, it may have none:
// its first and last verse lie in different books and it is a run of whole books or a
// whole-chapter shape.
bool IsCrossBookWholeKey(NoteKey key) noexcept;

// The keys of the file's notes that IsCrossBookWholeKey holds for and whose first verse has no
// RANGE_TABLE entry of theirs. One scan of the note keys; the caller's read scope holds it. A file
// that is not open or fails the read gives none.
std::vector<NoteKey> NotesLackingRangeEntries(NoteFile& file);

// Adds the range entries of every note in keys, in one write transaction on the activated file. A
// file that cannot take a write transaction now (opened for reading only, another process's lock)
// is left as it is, without a box: its next registration tries again. A write that fails inside
// the transaction is reported by SaveRange and rolls all of them back.
void AddMissingRangeEntries(NoteFile& file, const std::vector<NoteKey>& keys);

}  // namespace vellix
