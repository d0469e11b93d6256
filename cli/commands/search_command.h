// vellix search TEXT: every note with a match, with its code, its reference and the line around
// the first match.
#ifndef VELLIX_CLI_COMMANDS_SEARCH_COMMAND_H
#define VELLIX_CLI_COMMANDS_SEARCH_COMMAND_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddSearchCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_SEARCH_COMMAND_H
