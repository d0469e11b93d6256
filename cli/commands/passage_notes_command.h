// vellix notes REF...: every note that overlaps each passage (VxNotesOfPassage), with its whole
// reference and the first line of its text, or the whole text.
#ifndef VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H
#define VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddNotesCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_PASSAGE_NOTES_COMMAND_H
