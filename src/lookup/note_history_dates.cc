// The dates of the notes a passage call found, read from their files' history.
#include "lookup/note_record_block.h"
#include "notefile/note_file_scopes.h"
#include "notefile/note_history.h"

namespace vellix {

bool FoundNotes::ReadDates(NoteFile& file) {
  const std::size_t from = fileEnds.empty() ? 0 : fileEnds.back();
  dates.resize(from, {0, 0});
  // A file that keeps no history yet dates none of its notes.
  if (!withDates || !file.Index().keepsHistory() || keys.size() == from) return true;
  // Inside the caller's read scope when it has one; else in one of its own.
  const NoteFileReadScope scope(file);
  for (std::size_t i = from; i < keys.size(); ++i) {
    std::int64_t made = 0;
    std::int64_t changed = 0;
    const std::uint64_t* fingerprint =
        i < fingerprints.size() && fingerprints[i] ? &*fingerprints[i] : nullptr;
    if (!NoteDates(file, keys[i], fingerprint, made, changed, file.Path()).ok()) return false;
    dates.emplace_back(made, changed);
  }
  return true;
}

}  // namespace vellix
