// Range entries for notes that were stored without them. Until runs of whole books
// ("Lev 1:1-Num 36:13") and whole-chapter shapes across books ("Gen 2:1-Exod 2:25") got the range
// entries of any other range across books, their notes were saved with none, and no lookup found
// them on any verse. Registration adds what such a file lacks, once, and again only after another
// program has written the file.
#pragma once

#include <vector>

#include "notefile/note_file.h"
#include "reftext/note_key.h"

namespace vellix {

// Whether a note under key needs range entries although, saved before the mend, it may have none:
// its first and last verse lie in different books and it is a run of whole books or a
// whole-chapter shape.
bool IsCrossBookWholeKey(NoteKey key) noexcept;

// Adds the range entries of every note of the file that IsCrossBookWholeKey holds for and whose
// first verse has no RANGE_TABLE entry of theirs: one scan of the note keys and the adds, in one
// write transaction on the activated file, which its commit stamps as examined
// (IndexFile::markFileExamined), so registrations after it skip the scan until another program
// writes the file. Run only when IndexFile::writtenElsewhere() is true. A file that cannot take a
// write transaction now (opened for reading only, another process's lock) is left as it is,
// without a box: its next registration tries again. A write that fails inside the transaction is
// reported by SaveRange and rolls all of it back; a scan that fails rolls back without a box.
void MendRangeEntries(NoteFile& file);

}  // namespace vellix
