// vellix backup, backups, restore-set, rename and delete-set: snapshots of the note sets, and the
// commands that replace, rename or delete a set's file (each through a snapshot where it would
// lose notes). Each command lies in a file of its own.
#ifndef VELLIX_CLI_COMMANDS_SNAPSHOT_COMMANDS_H
#define VELLIX_CLI_COMMANDS_SNAPSHOT_COMMANDS_H

#include <optional>
#include <string>

#include "process/command_choice.h"

namespace vellix::cli {

class NoteSession;

// The five, in that order.
void AddSnapshotCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

void AddBackupCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddBackupsCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddRestoreSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddRenameCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);
void AddDeleteSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

// Whether the configuration lists the set of that name.
bool IsListed(const NoteSession& session, const std::string& name);

// The snapshot folder of the set before a change that would lose what it holds (a restore, a
// delete), with its path in *taken; false after saying why under the command's name.
bool SnapshotBeforeChange(const char* command, const NoteSession& session, const std::string& name,
                          std::string_view suffix, std::string* taken);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_SNAPSHOT_COMMANDS_H
