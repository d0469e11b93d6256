// FindFirst: the reader that walks the note records of one file, one fresh read block per note,
// for the text search.
#pragma once

#include "notefile/note_file.h"
#include "reftext/note_key.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Which record FindFirst reads: the first record of the note index (the summary record, whose key
// 0 is the smallest), or the record after the one whose key is given.
enum class NoteWalk { kFirstNote, kNoteAfter };

struct FoundNote {
  // A 30000-byte result block, unlocked, the caller's to free; 0 when no record was read.
  VxHandle block = 0;
  // Whether block holds the record read. A block that could not be locked is handed over unread,
  // holding only zeros; it stands for no note, and the caller frees it without reading it.
  bool read = false;
};

// Reads the next note of file (activated, inside the caller's read scope) into a new block:
// - kFirstNote: the first record of the note index;
// - kNoteAfter: the record after the one under key, which must still exist (a deleted one ends
//   the walk: the note after it is found through its key).
// On a read, key receives the key of the record read; the record's text ends in a zero within the
// block. When there is no such record, or the file cannot read it, no block is returned and key is
// left as it was. A block that cannot be allocated ("GlobalAlloc Error in FindFirst") or locked
// ("GlobalLock Error in FindFirst") is reported, caption "Error", and key then receives the key of
// the file's current entry.
FoundNote FindFirst(NoteFile& file, NoteWalk walk, NoteKey& key);

}  // namespace vellix
