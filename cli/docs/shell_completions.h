// The completion scripts of vellix for bash, zsh and fish: the command names (with their
// descriptions where the shell shows them), the options of vellix and of each command, and file
// names for a FILE. Each script is for the place its shell loads completions from by the command's
// name: bash-completion/completions/vellix, zsh/vendor-completions/_vellix and
// fish/vendor_completions.d/vellix.fish under a share folder.
#ifndef VELLIX_CLI_DOCS_SHELL_COMPLETIONS_H
#define VELLIX_CLI_DOCS_SHELL_COMPLETIONS_H

#include <string>

#include "docs/command_line.h"

namespace vellix::cli {

std::string BashCompletion(const CommandLineText& commandLine);
std::string ZshCompletion(const CommandLineText& commandLine);
std::string FishCompletion(const CommandLineText& commandLine);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_DOCS_SHELL_COMPLETIONS_H
