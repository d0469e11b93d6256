// The man page of vellix, vellix(1), in roff: the name and synopsis, vellix's own options, each
// command with its usage, description, arguments, options and the examples of its help, and the
// examples and exit statuses of vellix's help.
#ifndef VELLIX_CLI_DOCS_MAN_PAGE_H
#define VELLIX_CLI_DOCS_MAN_PAGE_H

#include <string>
#include <string_view>

#include "docs/command_line.h"

namespace vellix::cli {

std::string ManPage(const CommandLineText& commandLine, std::string_view version);

// A text as roff shows it literally: backslashes and hyphens escaped, and a line that starts with
// "." or "'" (which roff would read as a request) kept as text.
std::string RoffText(std::string_view text);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_DOCS_MAN_PAGE_H
