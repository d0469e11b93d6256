// vellix notes REF...: the notes that apply to a verse (GETNOTELIST), or whether a whole chapter or
// a whole book carries a note (ISTHEREANOTE).
#ifndef VELLIX_CLI_NOTES_COMMAND_H
#define VELLIX_CLI_NOTES_COMMAND_H

#include <string>
#include <string_view>
#include <vector>

#include "command_choice.h"

namespace vellix::cli {

void AddNotesCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

struct NoteListEntry {
  std::string code;
  std::string shown;  // the reference text as the library wrote it, at most 20 characters
};

// The entries of a note list text of the library: "ABC:Genesis 1:1*XYZ:Genesis 1*". An entry
// without ":" is taken whole as its reference, with an empty code.
std::vector<NoteListEntry> SplitNoteList(std::string_view list);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_NOTES_COMMAND_H
