// vellix add, show, edit and rm: one note, addressed by the code of its note set and a reference.
#ifndef VELLIX_CLI_COMMANDS_SINGLE_NOTE_COMMANDS_H
#define VELLIX_CLI_COMMANDS_SINGLE_NOTE_COMMANDS_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddNoteCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_SINGLE_NOTE_COMMANDS_H
