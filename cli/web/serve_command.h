// vellix serve: the notes beside the text, as a page in the user's browser served from loopback.
// vellix holds only the command's options; when it runs, it loads the web-server module
// (web/serve_module.h) and the Bible text asked for, then opens the notes and hands them over.
#ifndef VELLIX_CLI_WEB_SERVE_COMMAND_H
#define VELLIX_CLI_WEB_SERVE_COMMAND_H

#include "process/command_choice.h"

namespace vellix::cli {

void AddServeCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_SERVE_COMMAND_H
