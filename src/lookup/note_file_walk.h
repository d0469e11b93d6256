// How the read-only lookups visit the open note files: in list order, each activated before it is
// asked anything, and each file's lookups inside one read transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "notefile/note_file_scopes.h"
#include "notes/note_file_list.h"

namespace vellix {

// A registered file and its place, its position in NoteFileList order (0 for the first).
struct ListedFile {
  NoteFile* file = nullptr;
  std::uint32_t place = 0;
};

// The registered files whose code is code (every file when code is empty), in NoteFileList order.
// The caller holds the registry in use for as long as it uses them.
inline std::vector<ListedFile> ListedFilesOfCode(std::string_view code) {
  NoteFileList& list = TheNoteFileList();
  std::vector<ListedFile> files;
  for (std::size_t position = 0; position < list.Count(); ++position) {
    NoteFile* file = list.At(position);
    if (file == nullptr || (!code.empty() && file->Code().View() != code)) continue;
    files.push_back({file, static_cast<std::uint32_t>(position)});
  }
  return files;
}

// Calls visit(file) for every registered file whose code is code (every file when code is empty),
// in NoteFileList order, until a visit returns true; the registry is held in use. The visit
// activates the file and begins its read scopes itself: a call that asks Should_I_Quit between its
// reads must not hold a read scope while the handler runs, since the handler may close the file.
// A visit that also takes the file's place, visit(file, place), is given it.
template <typename Visit>
bool ForEachListedFileOfCode(std::string_view code, Visit visit) {
  NoteFileList& list = TheNoteFileList();
  const NoteFileList::Use use(list);
  for (std::size_t position = 0; position < list.Count(); ++position) {
    NoteFile* file = list.At(position);
    if (file == nullptr) continue;
    if (!code.empty() && file->Code().View() != code) continue;
    if constexpr (std::is_invocable_v<Visit, NoteFile&, std::uint32_t>) {
      if (visit(*file, static_cast<std::uint32_t>(position))) return true;
    } else {
      if (visit(*file)) return true;
    }
  }
  return false;
}

// Calls visit(file) for every registered note file in NoteFileList order until a visit returns
// true; returns whether one did. Before each visit the file is activated (the host receives
// MSG_ACTIVATE_FILE and the database is opened when the host's slot says it is closed), and then a
// read scope is begun on it, after the activation, since the host may close files while it handles
// the message; the scope ends with the visit. The registry is held in use for the walk, so no
// entry goes away under it; a position whose entry is being destroyed is passed over. Only the
// files whose code is code are visited, every file when code is empty; the others are neither
// activated nor read. A visit that also takes the file's place, visit(file, place), is given it.
template <typename Visit>
bool ForEachNoteFileOfCode(std::string_view code, Visit visit) {
  return ForEachListedFileOfCode(code, [&](NoteFile& file, std::uint32_t place) {
    file.Activate();
    const NoteFileReadScope scope(file);
    if constexpr (std::is_invocable_v<Visit, NoteFile&, std::uint32_t>) {
      return visit(file, place);
    } else {
      return visit(file);
    }
  });
}

// ForEachNoteFileOfCode through every file.
template <typename Visit>
bool ForEachNoteFile(Visit visit) {
  return ForEachNoteFileOfCode({}, visit);
}

}  // namespace vellix
