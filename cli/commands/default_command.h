// vellix default [SET]: the note set a note command uses when its first word is a reference.
#ifndef VELLIX_CLI_COMMANDS_DEFAULT_COMMAND_H
#define VELLIX_CLI_COMMANDS_DEFAULT_COMMAND_H

#include "process/command_choice.h"

namespace CLI {
class App;
}

namespace vellix::cli {

void AddDefaultCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_DEFAULT_COMMAND_H
