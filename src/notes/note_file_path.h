// Where note files live: the checks that the notes folder, a note file name and the path built from
// them pass, so that no name reaches a file outside the notes folder and no path is ever cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vellix {

// Room of the fields that hold these texts, terminating zero included.
inline constexpr std::size_t kConfigPathCapacity = 129;  // the configuration file's path
inline constexpr std::size_t kNotesDirCapacity = 128;    // the notes folder, as it is read
inline constexpr std::size_t kNotePathCapacity = 160;    // a note file's full path

// Ok when the notes folder is set and fits its field (at most 127 characters). An empty folder is
// refused: the path of every note file would then start at the root of the file system.
Status CheckNotesFolder(std::string_view notesDir);

// Ok when name can only name a file inside the notes folder: it is not empty, not "." or "..", and
// holds neither "/" nor "\" (so it is not absolute and reaches into no other folder). Blanks are
// part of a name.
Status CheckNoteFileName(std::string_view name);

// notesDir + "/" + name into path, after both checks; refused, with path left empty, when a check
// fails or the path would not fit its field (more than 159 characters). Every error's message says
// what was refused and why.
Status BuildNoteFilePath(std::string_view notesDir, std::string_view name, std::string& path);

}  // namespace vellix
