// vellix notes REF...: the notes that apply to a verse (GETNOTELIST), or whether a whole chapter or
// a whole book carries a note (ISTHEREANOTE).
#ifndef VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H
#define VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H

#include "app/command_choice.h"

namespace vellix::cli {

void AddNotesCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H
