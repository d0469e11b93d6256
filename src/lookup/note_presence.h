// ISTHEREANOTE: whether a verse, a whole chapter or a whole book carries a note in any open note
// file.
#pragma once

#include <cstdint>

#include "vellixdb/vellixdb.h"

namespace vellix {

// 1 when a note was found, else 0; nothing is reported. The fields of the record decide the
// question (a field counts as 0 only when all 16 bits are 0):
// - chapter 0: a note on exactly the whole book;
// - chapter nonzero, verse 0: a note on exactly the whole chapter;
// - both nonzero: a note on exactly the verse, or a longer note covering it (through RANGE_TABLE
//   for the verses of a note's first and last chapters, through WHOLE_CHAPTER_TABLE for the
//   chapters between), and, when flag is nonzero, a note on its whole chapter or its whole book.
// A record that names no such book, chapter or verse (or NULL) gives 0, and so does an empty
// registry. The files are asked in list order; the first hit ends the search.
std::uint16_t IsThereANote(const NoteQueryRecord* ref, std::uint16_t flag);

}  // namespace vellix
