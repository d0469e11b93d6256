// The history of a note file's notes as the layers above read it: the versions of one note, the
// deleted notes (the trash), the dates of a note; and the hook that keeps an entry before each
// change of a note record (indexlib/note_history.h holds the table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "indexlib/note_history.h"
#include "reftext/note_key.h"

namespace vellix {

class NoteFile;

// Right before the note record under key becomes stored (its bytes with the terminating zero) or,
// for a delete (stored null), goes: keeps the history entry of the change as stamp says (a time of
// 0 is now), in the caller's transaction. existed tells whether there was a record; changed
// whether the change alters it (a save of the text the note holds changes nothing and keeps
// nothing). The summary record has no history. A failure is the file's, not reported here.
Status KeepNoteChange(NoteFile& file, NoteKey key, const std::string* stored,
                      const ChangeStamp& stamp, bool& existed, bool& changed);

// One text a note has held, newest first. id names the history entry that holds the text (the
// number a restore takes), 0 for the text the note holds now. time and kind are those of the
// change that made the text; time 0 and kind 0 when the history does not tell (the text was
// written by a program that keeps no history). A delete is a version of kind kDeleted whose text
// is the one it removed, and whose id restores it.
struct NoteVersion {
  std::int64_t id = 0;
  std::int64_t time = 0;
  int kind = 0;
  std::string text;  // up to its first zero byte, at most kMaxNoteLength bytes
};

// The versions of the note under key, newest first: what its history entries hold and the
// record it holds now. Reads the entries of that note only. A file that keeps no history yet
// gives the current text alone. A failure is reported with caption.
Status NoteVersions(NoteFile& file, NoteKey key, std::vector<NoteVersion>& versions,
                    std::string_view caption);

// A deleted note: its key and the delete's entry (id, time, the text removed).
struct DeletedNote {
  NoteKey key = 0;
  std::int64_t id = 0;
  std::int64_t time = 0;
  std::string text;
};
// The notes of the file deleted and not saved again, newest delete first. Reported as above.
Status DeletedNotes(NoteFile& file, std::vector<DeletedNote>& deleted, std::string_view caption);

// The text the history entry id holds for the note under key: found false when the file has no
// such entry of that note, or the entry holds no text. Reported as above.
Status HistoryText(NoteFile& file, NoteKey key, std::int64_t id, std::string& text, bool& found,
                   std::string_view caption);

// The note's made and last-changed times (0 for one the history does not tell). A caller that
// read the note's record in its read scope gives recordFingerprint (StoredNote::fingerprint), so
// the record is not read again; null reads it. Reported as above.
Status NoteDates(NoteFile& file, NoteKey key, const std::uint64_t* recordFingerprint,
                 std::int64_t& made, std::int64_t& changed, std::string_view caption);
// The dates of every note with history under the keys first to last, as IndexFile::
// noteDatesBetween gives them. Reported as above.
Status NoteDatesBetween(NoteFile& file, NoteKey first, NoteKey last,
                        const IndexFile::RecordFingerprintOf& fingerprintOf,
                        const IndexFile::NoteDatesVisit& visit, std::string_view caption);

}  // namespace vellix
