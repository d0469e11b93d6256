// The range tables of a note file: RANGE_TABLE (index 2) maps every verse of a note's first and
// last chapters to the note's key, WHOLE_CHAPTER_TABLE (index 3) maps verse 1 of every whole
// chapter between them to it. SaveRange writes a new note's entries, DeleteRange removes a deleted
// note's entries, FindRangeEntry reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "notes/note_file.h"
#include "scripture/scripture_limits.h"

namespace vellix {

inline constexpr int RANGE_TABLE = kRangeTableIndex;
inline constexpr int WHOLE_CHAPTER_TABLE = kWholeChapterIndex;

// FindRangeEntry's modes: the first entry under a verse, or the next one.
inline constexpr int kFindFirstEntry = 3;
inline constexpr int kFindNextEntry = 1;

// Adds the entries PlanRangeEntries gives for the reference, each right after a prepare-add call,
// in ascending order: RANGE_TABLE first, then WHOLE_CHAPTER_TABLE. The first add that fails is
// reported ("Save Range Error: Add Range Failed" or "Save Range Error: Add Whole Chapter Range
// Failed", caption "Error") and its error returned; the entries added before it are the caller's
// transaction's to roll back. The file is activated and inside the caller's transaction.
Status SaveRange(NoteFile& file, std::string_view reference);

// Visits every key SaveRange writes for the reference and deletes under each exactly the entries
// whose data is the reference's key; entries of other notes under the same verses stay. The first
// delete that fails, or a lookup the file fails, is reported ("Delete Range Error: Delete Range
// Failed", or "Delete Range Error: Delete WHOLE_CHAPTER_TABLE Failed" for an entry after the first
// under a chapter key; caption "Error") and its error returned. A reference that does not parse
// has no entries.
Status DeleteRange(NoteFile& file, std::string_view reference);

// 1 when an entry was found: mode kFindFirstEntry finds the first entry under verse in table,
// any other mode steps to the next entry of the table and finds it only while it is still under
// verse. The covering note's reference text (at most 20 characters) is then copied into text with
// a terminating zero, cut to fit a smaller buffer. 0 otherwise, text untouched. A next step
// continues from the entry that the last call on this file and table made current.
std::uint16_t FindRangeEntry(NoteFile& file, VerseIndex verse, std::span<char> text, int mode,
                             int table);

}  // namespace vellix
