// vellix sets, create and summary: the note sets of the configuration, a new one, and the summary
// record that gives a set its code.
#ifndef VELLIX_CLI_SET_COMMANDS_H
#define VELLIX_CLI_SET_COMMANDS_H

#include <string>
#include <string_view>
#include <vector>

#include "command_choice.h"

namespace vellix::cli {

void AddSetCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

// The codes of a note-set list text of the library ("ABC*XYZ*"), in order.
std::vector<std::string> SplitNoteSetList(std::string_view list);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_SET_COMMANDS_H
