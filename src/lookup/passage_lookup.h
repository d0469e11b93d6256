// The passage calls: the notes that overlap a passage, and the marks of a chapter, through every
// open note file or the one set of a code, each file read in one read transaction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "lookup/note_record_block.h"
#include "scripture/scripture_limits.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Appends the notes of the files of code (every open file when empty) that overlap first to last
// (valid verses, first <= last), file after file; textBytes as AppendNotesOverlapping takes it.
// A file that fails a read has reported it; its failure is returned.
Status CollectNotesOverlapping(VerseIndex first, VerseIndex last, std::string_view code,
                               std::uint32_t textBytes, FoundNotes& out);

// The first and last verse of a passage text; false, reported ("The passage \"...\" names no
// verses.", caption "Error"), for a text the parser does not read or of more than 149 characters.
bool ReadPassage(std::string_view passage, VerseIndex& first, VerseIndex& last);

// VxNotesOfPassage and VxMarksOfChapter, as the public header describes them.
VxHandle NotesOfPassage(std::string_view passage, std::string_view code, std::uint32_t textBytes);
VxHandle MarksOfChapter(std::uint16_t book, std::uint16_t chapter, std::string_view code);
// VxMarksOfChapterBySet: the marks of each file apart.
VxHandle MarksOfChapterBySet(std::uint16_t book, std::uint16_t chapter, std::string_view code);

}  // namespace vellix
