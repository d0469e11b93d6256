// A note's history as the library's history calls give it (VxNoteVersions, VxDeletedNotes,
// VxRestoreNote, VxForgetHistory), for vellix log, restore, trash, undo and forget.
#ifndef VELLIX_CLI_HOST_NOTE_HISTORY_H
#define VELLIX_CLI_HOST_NOTE_HISTORY_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/note_address.h"
#include "text/utc_time.h"

namespace vellix::cli {

struct NoteVersionRead {
  std::int64_t version = 0;  // what a restore takes; 0 for the text the note holds now
  std::int64_t time = 0;     // seconds since 1970 UTC; 0 when the history does not tell
  std::uint32_t kind = 0;    // VxChangeKind
  std::string text;
};

// The versions of the note, newest first; nullopt when the library failed (it showed why).
std::optional<std::vector<NoteVersionRead>> NoteVersions(const NoteAddress& address);

struct TrashedNote {
  std::string code;
  std::string ref;  // the whole reference
  std::int64_t version = 0;
  std::int64_t time = 0;
  std::string text;
};

// The deleted notes of the open sets with code (empty: every open set), newest first.
std::optional<std::vector<TrashedNote>> DeletedNotes(std::string_view code);

// VxRestoreNote: the text of version saved as the note if it is still expected (nullopt: none).
VxNoteChange RestoreNote(const NoteAddress& address, std::int64_t version,
                         const std::optional<std::string>& expected);

// "made", "replaced", "deleted", "restored", or "unknown".
std::string_view ChangeKindName(std::uint32_t kind);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_HISTORY_H
