// vellix sets, create and summary: the note sets of the configuration, a new one, and the summary
// record that gives a set its code.
#ifndef VELLIX_CLI_COMMANDS_SET_COMMANDS_H
#define VELLIX_CLI_COMMANDS_SET_COMMANDS_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddSetCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_SET_COMMANDS_H
