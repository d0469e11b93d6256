// The result blocks of the passage calls: a VxResultHeader, the records, then the texts they point
// to. One writer serves the notes of a passage and the hits of a search; another the marks of a
// chapter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notefile/note_file_code.h"
#include "notefile/passage_notes.h"
#include "scripture/inline_string.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// A note of one of the open files that a passage query or a search found, as a record of the
// block will show it.
struct PassageMatch {
  NoteFileCode code;
  StoredNote note;
  std::size_t filePosition = 0;  // the file's place among the open files
  std::int32_t matchOffset = -1;
};

// The whole reference of the passage a note key names ("Genesis 1:29-3:2"), never cut; the
// InlineString form allocates nothing for a reference of ordinary length.
InlineString FullReferenceText(NoteKey key);
std::string FullReference(NoteKey key);

// Sorts notes into Bible order: by first verse, then last verse, then file position.
void SortInBibleOrder(std::vector<PassageMatch>& notes);

// A new result block holding one VxNoteRecord per note, in the order given, each with its full
// reference and, when withText, its text. Records that would take the block past
// VX_RESULT_BLOCK_MAX are left off from the end on, with VX_RESULT_CUT in the header's flags along
// with flags. 0 when the block cannot be allocated or locked, reported ("GlobalAlloc Error in "
// or "GlobalLock Error in " and callName, caption "Error").
VxHandle NoteRecordBlock(const std::vector<PassageMatch>& notes, bool withText, std::uint32_t flags,
                         std::string_view callName);

// A new result block holding marks, one VxVerseMark each, with flags; failures as above.
VxHandle VerseMarkBlock(const std::vector<VxVerseMark>& marks, std::uint32_t flags,
                        std::string_view callName);

}  // namespace vellix
