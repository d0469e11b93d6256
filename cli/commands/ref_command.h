// vellix ref TEXT...: what each reference text names.
#ifndef VELLIX_CLI_COMMANDS_REF_COMMAND_H
#define VELLIX_CLI_COMMANDS_REF_COMMAND_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddRefCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_REF_COMMAND_H
