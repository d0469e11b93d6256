// The bodies of CREATNOTEFILE, SAVESUMMARYINFO and GETSUMMARY: calls that name a note file by its
// file name in the notes folder, open or not, through a temporary entry. A name that could reach a
// file outside the notes folder is refused with a message (caption "Error") before anything else.
#pragma once

#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// Opens the file, or creates it with its three indexes, upper-cases the caller's name in place
// (a to z only) and stores the default summary "^^~" + the first three characters of the upper-
// cased name + "~@@<0<>0>" in one transaction. 1 when the summary was stored; 0 when the name was
// refused (the caller's buffer is then unchanged) or the summary could not be stored (reported).
// The file is not added to the list of note files and not kept open. A NULL name reads as empty.
std::uint16_t CreatNoteFile(char* fileName);

// Replaces the file's summary record with the zero-terminated text in the caller's block, in one
// transaction; the block stays the caller's. A block that cannot be locked is reported ("GlobalLock
// Error in SaveSummaryInfo: Could not lock hMem"); one without a terminating zero, or a text longer
// than 29999 characters, is refused with a message and nothing is stored. The file is created when
// it does not exist. summaryFlag and the code of an open entry of the same file stay as they were.
void SaveSummaryInfo(std::string_view fileName, VxHandle text);

// The file's summary text in a 30000-byte block; for a file without one (created empty when it
// does not exist), "^^~DEF~@@<0<>0>" in a 50-byte block. 0 when no block can be had. The block is
// the caller's to free.
VxHandle GetSummary(std::string_view fileName);

}  // namespace vellix
