// A whole note file copied into a snapshot and put back from one, with the failure reported.
#pragma once

#include <string>

#include "common/status.h"

namespace vellix {

// SnapshotNoteFile (indexlib/note_file_copy.h) of the note file at path into the new file
// destination, with the default waits of a note file; a failure is reported (caption: path).
Status CopyNoteFileTo(const std::string& path, const std::string& destination);

// RestoreNoteFile of the snapshot into the note file at path, with the default waits of a note
// write; a failure is reported (caption: path).
Status RestoreNoteFileFrom(const std::string& path, const std::string& snapshot);

}  // namespace vellix
