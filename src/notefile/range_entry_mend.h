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
// first verse has no RANGE_TABLE entry of theirs (one scan of the note keys, then the adds), inside
// the write transaction the caller holds on the activated file, and marks the file examined
// (IndexFile::markFileExamined), so the transaction's commit stamps it and registrations after it
// skip the scan until another program writes the file. Shows no box: false when the scan or an add
// failed, and the file is then not marked (an add that failed may have ended the transaction;
// the caller's own writes then fail as they would).
bool MendRangeEntriesInTransaction(NoteFile& file);

// The file's UnmendedKeys that name a note covering verse and still lack their RANGE_TABLE entry
// under their first verse, in the order they were found: the notes the lookups of the entries
// would miss at verse now.
std::vector<NoteKey> UnmendedKeysCovering(NoteFile& file, VerseIndex verse);

// The same in a write transaction of its own, for registration, when IndexFile::writtenElsewhere()
// is true. A file that cannot take a write transaction now (opened for reading only, another
// process's lock) is left as it is: the first write on it, or its next registration, mends it;
// until then the keys of the notes that lack their entries are kept as its UnmendedKeys (found in
// a read transaction), which the lookups of spans read besides the entries.
void MendRangeEntries(NoteFile& file);

}  // namespace vellix
