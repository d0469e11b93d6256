// The word index of one note file as the word search uses it: kept whole, searched, and the
// matches of one note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "notefile/note_file.h"

namespace vellix {

// When the file's word index is missing or behind its notes (a file made by an earlier release,
// or written by another program since), builds it in one write transaction of its own. A file
// that cannot be written now (read-only, locked) is left as it is: its searches then index the
// notes themselves (IndexFile::findWords). The caller has activated the file and holds no scope
// on it.
void KeepWordIndex(NoteFile& file);

// Inside a read scope of the activated file: every note matching the FTS5 query. A failed read is
// reported ("The notes could not be read: " and why, caption "Error") and returned.
Status FindWordsOf(NoteFile& file, std::string_view query, bool foldDiacritics, bool scored,
                   std::vector<WordHit>& hits);
// The same for the matches of the notes under keys, or of every note the query matches with
// everyMatch (IndexFile::wordMatches).
Status WordMatchesOf(NoteFile& file, std::string_view query, bool foldDiacritics,
                     const std::vector<NoteKey>& keys, bool everyMatch,
                     const IndexFile::WordMatchVisit& visit);

}  // namespace vellix
