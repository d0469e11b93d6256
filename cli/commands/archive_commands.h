// vellix export and import: every note of the open sets as JSON (note_archive.h), and back.
#ifndef VELLIX_CLI_COMMANDS_ARCHIVE_COMMANDS_H
#define VELLIX_CLI_COMMANDS_ARCHIVE_COMMANDS_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddArchiveCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_ARCHIVE_COMMANDS_H
