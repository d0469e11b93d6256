// VellixApp: the whole command line of vellix (its options, every command, their help and
// examples) as one CLI::App. A run parses with it, and the man page and the shell completions are
// rendered from it at build time, so none of them can drift from what vellix accepts.
#ifndef VELLIX_CLI_APP_VELLIX_APP_H
#define VELLIX_CLI_APP_VELLIX_APP_H

#include <CLI/CLI.hpp>
#include <string>

#include "process/command_choice.h"
#include "process/exit_status.h"

namespace vellix::cli {

// The version of vellix, the project version of the build ("0.1.0").
std::string VellixVersion();

class VellixApp {
 public:
  // Builds the application with every command; calls nothing of the library.
  VellixApp();
  VellixApp(const VellixApp&) = delete;
  VellixApp& operator=(const VellixApp&) = delete;

  const CLI::App& App() const { return app_; }

  // Parses the command line and runs the chosen command. Call once.
  ExitStatus Run(int argc, char** argv, const CommandStreams& streams);

 private:
  GlobalOptions global_;
  CommandChoice choice_;
  CLI::App app_;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_APP_VELLIX_APP_H
