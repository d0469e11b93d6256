// The bodies of GETNOTE, SAVENOTE and DELETENOTE: a note named by a request (note-file code,
// one separator character, reference text) read, saved or deleted in the open file with that code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/status.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

class NoteFile;
class Reference;
struct NoteRequest;

// Each of them first splits the request (a request of fewer than 4 or more than 149 characters is
// refused with a message, caption "Error", and gives 0) and finds the open file whose code equals
// the request's code; without one it returns 0 at once, writing no output. The file is then
// activated before its first use.

// The note's block (30000 bytes, the caller's to free), or 0 without such a note. *flagOut
// receives the file's summaryFlag and *zeroOut 0 (each when not NULL). A reference that names no
// passage and is not "Summary" has no note.
VxHandle GetNote(std::string_view request, std::uint16_t* zeroOut, std::uint16_t* flagOut);

// 1 when the note, and for a new note its range entries, were stored in one transaction; 0 when
// anything of it failed (reported) and the file was left as it was. A reference that names no
// passage and is not "Summary" is refused with a message and never reaches the summary record.
std::uint16_t SaveNote(std::string_view request, std::string_view text);

// 1 when the note and its range entries were deleted in one transaction; 0 when there was no such
// note, when a failure was reported and the file left as it was, or when the reference names no
// passage and is not "Summary" (the summary record is never deleted through such a reference).
std::uint16_t DeleteNote(std::string_view request);

// The note as the caller read it: its text, or nullopt when the passage had no note. It is
// compared whole with the note's text as GETNOTE gives it (NoteFile::ReadNoteText: up to its
// first zero byte, at most kMaxNoteLength bytes), so a text holding a zero byte, which no note
// reads as, is never the note.
using ExpectedNote = std::optional<std::string_view>;

// The open file the request's code names, or nullptr; a request that cannot be split is reported.
NoteFile* FileOfRequest(std::string_view request, NoteRequest& split);
// Whether the note under the reference is what the caller read: expected's text exactly, every
// byte of it, against the note's text as GETNOTE gives it; or no note when expected is nullopt.
// Read inside the caller's write transaction, so nothing can change it between this test and the
// write.
Status IsAsRead(NoteFile& file, const Reference& reference, const ExpectedNote& expected,
                bool& asRead);

// SAVENOTE and DELETENOTE that write only when the note on the passage is still what the caller
// read, tested and written in one write transaction: VX_CHANGE_CHANGED_MEANWHILE, writing nothing,
// when it is not. A delete of a passage read without a note, which still has none, gives
// VX_CHANGE_DELETED. Every failure is reported as SAVENOTE and DELETENOTE report it and gives
// VX_CHANGE_FAILED.
VxNoteChange SaveNoteIf(std::string_view request, const ExpectedNote& expected,
                        std::string_view text);
VxNoteChange DeleteNoteIf(std::string_view request, const ExpectedNote& expected);

}  // namespace vellix
