// vellix book, vellix chapters, vellix verses: the book names and the chapter and verse counts.
#ifndef VELLIX_CLI_COMMANDS_BOOK_COMMANDS_H
#define VELLIX_CLI_COMMANDS_BOOK_COMMANDS_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddBookCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_BOOK_COMMANDS_H
