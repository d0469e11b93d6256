// The list texts the notes exports return in a block: entries ended (or separated) by "*".
#ifndef VELLIX_CLI_HOST_LIBRARY_LISTS_H
#define VELLIX_CLI_HOST_LIBRARY_LISTS_H

#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

struct NoteListEntry {
  std::string code;
  std::string shown;  // the reference text as the library wrote it, at most 20 characters
};

// The entries of a note list text of the library (GETNOTELIST): "ABC:Genesis 1:1*XYZ:Genesis 1*".
// An entry without ":" is taken whole as its reference, with an empty code.
std::vector<NoteListEntry> SplitNoteList(std::string_view list);

// The codes of a note-set list text of the library (GETUSERNOTESETS, "ABC*XYZ*"), in order.
std::vector<std::string> SplitNoteSetList(std::string_view list);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_LIBRARY_LISTS_H
