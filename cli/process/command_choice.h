// How a command plugs into vellix: it adds its subcommand to the CLI::App, and when the command
// line selects it, its callback hands the action to run to the CommandChoice. main runs the chosen
// action after parsing, so parse errors and failures of the command stay apart.
#ifndef VELLIX_CLI_PROCESS_COMMAND_CHOICE_H
#define VELLIX_CLI_PROCESS_COMMAND_CHOICE_H

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "process/exit_status.h"

namespace CLI {
class App;
}

namespace vellix::cli {

struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
};

// Writes the report of a change the command made ("Added the note on ...", a line with its line
// end), at once. The change stands whether or not the report is written, and a failure status
// would have the user or a script make it again (an add that then finds the note there already):
// so when standard output cannot take the report, it goes to standard error instead, saying why,
// and the command's status stays what the change gave.
void ReportChange(const CommandStreams& streams, std::string_view command, std::string_view report);

// ReportChange met a failure of out and gave its report to standard error: the failure has been
// answered. (A command writes either reports of changes or its findings, never both.)
bool OutputFailureReported(std::ostream& out);

// The options of vellix itself, which apply to every command that uses the notes database. main
// owns them; they are filled while the command line is parsed and read when the action runs.
struct GlobalOptions {
  std::string configFile;      // --config FILE; empty: the configuration of the default home
  std::string color = "auto";  // --color: auto (on a terminal, without NO_COLOR), always, never
  // The words after the last argument the command declares, in the order typed: the rest of a
  // reference the shell split into words ("Rom" "8"), for a command that reads them (one that
  // allows extras, CLI::App::allow_extras); any other command refuses them before it runs.
  std::vector<std::string> moreWords;
  // The width of the terminal standard output is, taken before a pager replaces it; 0 when it is
  // none (app/pager.h).
  std::size_t columns = 0;
};

using CommandAction = std::function<ExitStatus(const CommandStreams& streams)>;

class CommandChoice {
 public:
  void Choose(CommandAction action) { action_ = std::move(action); }
  bool HasChoice() const { return static_cast<bool>(action_); }
  ExitStatus Run(const CommandStreams& streams) const;

 private:
  CommandAction action_;
};

// Adds one command (or a family of commands) to the application. global stays valid while the
// chosen action runs.
using CommandRegistrar = void (*)(CLI::App& app, CommandChoice& choice,
                                  const GlobalOptions& global);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PROCESS_COMMAND_CHOICE_H
