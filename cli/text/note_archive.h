// The export format of vellix: every note as one JSON object with its note-set code, the name of
// its set, its reference, when it was made and last changed, and its text,
// {"code":"MYN","set":"MyNotes","ref":"Genesis 1:1-5","made":"2026-01-01T09:30:00Z",
//  "changed":"2026-02-03T18:00:00Z","text":"In the beginning"}, the strings escaped as
// json_writer.h says, so that any note text comes back byte for byte. A date its history does not
// tell is left out, so the note of a set without history is written as an earlier release wrote
// it, and an earlier release's export (no dates) reads as notes without dates. An export is JSON
// Lines (one object a line), or with --json one array of the same objects; import reads either.
#ifndef VELLIX_CLI_TEXT_NOTE_ARCHIVE_H
#define VELLIX_CLI_TEXT_NOTE_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/json_writer.h"

namespace vellix::cli {

struct ArchivedNote {
  std::string code;
  std::string ref;
  std::string text;
  std::string set;  // the name of its set; empty when the export does not say (not written)
  // When it was made and last changed, seconds since 1970 UTC; 0 when not known (not written).
  std::int64_t made = 0, changed = 0;
  std::size_t line = 0;  // where it was read, for messages; 0 for a note not read from a file
  friend bool operator==(const ArchivedNote& a, const ArchivedNote& b) {
    return a.code == b.code && a.ref == b.ref && a.text == b.text && a.set == b.set &&
           a.made == b.made && a.changed == b.changed;
  }
};

// Writes the object of one note (no line end).
void WriteArchivedNote(JsonWriter& json, const ArchivedNote& note);

struct ArchiveReading {
  std::vector<ArchivedNote> notes;
  std::string problem;  // empty when the whole text was read
};

// Reads an export: JSON values one after another, each an object of a note, or arrays of such
// objects. Each object needs the three string members code, ref and text, and may have the string
// member set and the members made and changed, each an ISO 8601 UTC time as written
// ("2026-01-01T09:30:00Z") or a date ("2026-01-01"), or null (not known); a made time after the
// changed time is a problem. Other members are ignored. On a problem, notes holds what was read
// before it.
ArchiveReading ReadNoteArchive(std::string_view text);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_NOTE_ARCHIVE_H
