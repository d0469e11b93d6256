// vellix's own words for a command line it cannot read, in the order the words were typed: an
// unknown command or option with the one it most likely meant, an argument a command does not
// take, and CLI11's parse errors under the command's name. The overview a bare vellix prints, and
// the help command.
#ifndef VELLIX_CLI_COMMANDS_USAGE_TEXT_H
#define VELLIX_CLI_COMMANDS_USAGE_TEXT_H

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "process/command_choice.h"

namespace vellix::cli {

// The commands people use most, each with its description, and where the others are listed.
std::string CommandOverview(const CLI::App& app);

// "vellix: there is no command "serch"; did you mean search?" and where the commands are listed.
std::string UnknownCommandText(const CLI::App& app, std::string_view word);

// "vellix search: search has no option -i; ..." with the nearest option of the command or of
// vellix, and where the command's options are listed.
std::string UnknownOptionText(const CLI::App& command, std::string_view option);

// What was typed after the last argument a command takes: "vellix show: "x" is more than show
// takes (vellix show [SET] REF)".
std::string UnexpectedWordsText(const CLI::App& command, const std::vector<std::string>& words);

// The message of a parse error of CLI11 (CLI::App::failure_message): under the name of the command
// it met, and where its usage is told.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error);

// vellix help [COMMAND]: the help of vellix or of one command.
void AddHelpCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

// An argument that names an option ("-i", "--cas", "--code=X"), not a word or "-" alone.
bool IsOptionWord(std::string_view word);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_USAGE_TEXT_H
