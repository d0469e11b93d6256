// The notes folder, note file names and note file paths.
#include "notes/note_file_path.h"

#include "notefile/failure_report.h"

namespace vellix {

Status CheckNotesFolder(std::string_view notesDir) {
  if (notesDir.empty()) {
    return Status::Error(StatusCode::kRefused,
                         "No notes folder is set: the configuration file needs the key \"Notes\" "
                         "in its section \"Path\".");
  }
  // The capacity counts the terminating zero, so 127 characters pass and 128 are refused.
  if (notesDir.size() >= kNotesDirCapacity) {
    return Status::Error(StatusCode::kTooLong, "The notes folder " + QuotedForMessage(notesDir) +
                                                   " is longer than 127 characters.");
  }
  return Status::Ok();
}

Status CheckNoteFileName(std::string_view name) {
  // Just the whole names "." and ".." are special; a name such as "..a" passes.
  const bool special = name.empty() || name == "." || name == "..";
  if (special || name.find_first_of("/\\") != std::string_view::npos) {
    return Status::Error(StatusCode::kRefused,
                         "The note file name " + QuotedForMessage(name) +
                             " is refused: a note file name names a file in the notes "
                             "folder, so it is not empty, \".\" or \"..\" and holds no "
                             "\"/\" or \"\\\".");
  }
  return Status::Ok();
}

Status BuildNoteFilePath(std::string_view notesDir, std::string_view name, std::string& path) {
  // Neither notesDir nor name may be a view into path, which is cleared before they are read.
  path.clear();
  // The folder is tested first, so its message is the one returned when the name is bad too.
  if (Status folder = CheckNotesFolder(notesDir); !folder.ok()) return folder;
  if (Status checked = CheckNoteFileName(name); !checked.ok()) return checked;
  // The 1 is the slash. With a folder of 127 characters a name of 31 gives 159 and passes; one of
  // 32 gives 160 and is refused.
  if (notesDir.size() + 1 + name.size() >= kNotePathCapacity) {
    return Status::Error(StatusCode::kTooLong, "The path of the note file " +
                                                   QuotedForMessage(name) +
                                                   " would be longer than 159 characters.");
  }
  path.reserve(notesDir.size() + 1 + name.size());
  path.append(notesDir).append("/").append(name);
  return Status::Ok();
}

}  // namespace vellix
