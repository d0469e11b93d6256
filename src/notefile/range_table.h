// The range tables of a note file: RANGE_TABLE (index 2) maps every verse of a note's first and
// last chapters to the note's key, WHOLE_CHAPTER_TABLE (index 3) maps verse 1 of every whole
// chapter between them to it. SaveRange writes a new note's entries, DeleteRange removes a deleted
// note's entries, a RangeEntryCursor reads the entries under one verse.
#pragma once

#include <cstdint>
#include <span>

#include "common/status.h"
#include "notefile/note_file.h"
#include "reftext/reference.h"
#include "scripture/scripture_limits.h"

namespace vellix {

// The two tables, by their index numbers in the note file.
inline constexpr int RANGE_TABLE = 2;
inline constexpr int WHOLE_CHAPTER_TABLE = 3;

// Adds the entries PlanRangeEntries gives for the reference, each right after a prepare-add call,
// in ascending order: RANGE_TABLE first, then WHOLE_CHAPTER_TABLE. The first add that fails is
// reported ("Save Range Error: Add Range Failed" or "Save Range Error: Add Whole Chapter Range
// Failed", caption "Error") and its error returned; the entries added before it are the caller's
// transaction's to roll back. The file is activated and inside the caller's transaction.
Status SaveRange(NoteFile& file, const Reference& reference);
// The same for the passage a stored note key names (see PlanRangeEntries).
Status SaveRange(NoteFile& file, NoteKey key);
// The same again, with no box: a failure is only returned.
Status SaveRangeUnreported(NoteFile& file, NoteKey key);

// Whether table holds an entry under verse whose data is key. The file is activated; a read that
// fails counts as no entry.
bool HasRangeEntry(NoteFile& file, int table, VerseIndex verse, NoteKey key);

// Visits every key SaveRange writes for the reference and deletes under each exactly the entries
// whose data is the reference's key; entries of other notes under the same verses stay. The first
// delete that fails, or a lookup the file fails, is reported ("Delete Range Error: Delete Range
// Failed", or "Delete Range Error: Delete WHOLE_CHAPTER_TABLE Failed" for an entry after the first
// under a chapter key; caption "Error") and its error returned. A reference that does not parse
// has no entries.
Status DeleteRange(NoteFile& file, const Reference& reference);

// The entries under one verse of one table, in the order they were added, but those whose note
// does not cover the verse (IsCoveringEntry of range_entry_plan.h). The cursor keeps its
// own position (the verse and the record reference of the entry it read last), so reads of the
// same file between its steps, by another cursor or anything else, do not move it. It reads a file
// that is activated and inside a read scope; it lives no longer than that scope.
class RangeEntryCursor {
 public:
  RangeEntryCursor(NoteFile& file, int table, VerseIndex verse) noexcept
      : file(file), table(table), verse(verse) {}

  // 1 when a further entry under the verse was found (the first call finds the first one); the
  // covering note's reference text (at most 20 characters) is then copied into text with a
  // terminating zero, cut to fit a smaller buffer. 0 when there is none, text untouched; every
  // later call gives 0 too.
  std::uint16_t Next(std::span<char> text);

 private:
  NoteFile& file;
  int table;
  VerseIndex verse;
  bool started = false;
  bool ended = false;
  std::uint32_t ref = 0;
};

}  // namespace vellix
