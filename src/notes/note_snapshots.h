// VxSnapshotNoteFile and VxRestoreNoteFile: a note file of the notes folder, named as the
// configuration lists it, copied into a snapshot and put back from one.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellix {

// 1 when the note file fileName was copied into the new file snapshotPath; 0 after a box that
// says why (a refused name, an empty path, or what the copy met).
std::uint16_t SnapshotNoteSet(std::string_view fileName, std::string_view snapshotPath);
// 1 when the note file fileName now holds what the snapshot holds; 0 after a box, the file as it
// was.
std::uint16_t RestoreNoteSet(std::string_view fileName, std::string_view snapshotPath);

}  // namespace vellix
