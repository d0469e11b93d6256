// The commands on the history of notes, each in a file of its own: vellix log, restore, trash,
// undo and forget.
#ifndef VELLIX_CLI_COMMANDS_HISTORY_COMMANDS_H
#define VELLIX_CLI_COMMANDS_HISTORY_COMMANDS_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddLogCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddRestoreCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddTrashCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddUndoCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddForgetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_HISTORY_COMMANDS_H
