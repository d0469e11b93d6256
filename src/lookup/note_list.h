// GETNOTELIST: the notes of every open note file that apply to one verse, as a list text.
#pragma once

#include <string>

#include "lookup/note_query.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// The block size a note list gets at least; a longer list gets a block of its own length + 1.
inline constexpr std::uint32_t kNoteListBlockSize = 2000;

// The list text for the verse the query names: for each open note file in list order, with q its
// code, an entry "q:" + text + "*" for
// 1. a note on exactly the verse (text: the verse, e.g. "Genesis 1:1"),
// 2. every note whose RANGE_TABLE entries cover the verse, in the order they were added (text: the
//    note's reference, e.g. "Genesis 1:1-5"),
// 3. every note whose WHOLE_CHAPTER_TABLE entries cover the verse's chapter, likewise,
// 4. a note on exactly the whole chapter (text: e.g. "Genesis 1"), left out when the book field
//    is 31, 57, 63, 64 or 65, whose one chapter has the book's key, so that such a note is listed
//    once, as a book note,
// 5. a note on exactly the whole book (text: e.g. "Genesis").
// Texts are at most 20 characters. Every entry is listed whole, however many there are. A query
// that names no verse gives the empty text and asks no file anything.
std::string NoteListText(const NoteQuery& query);

// The list of the record's verse in a result block of 2000 bytes, or of the list's length + 1 when
// it needs more; the caller frees it. 0 when the block cannot be allocated or locked.
VxHandle GetNoteList(const NoteQueryRecord* ref);

}  // namespace vellix
