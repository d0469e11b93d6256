// Runs the built vellix binary as a user's shell would, and collects what it writes and its exit
// status. Standard input is /dev/null unless a run gives it a text.
#ifndef VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H
#define VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellix::cli::testing {

struct CommandResult {
  int status = -1;  // the exit status; 128 + the signal number when a signal ended the process
  std::string out;
  std::string err;
};

struct RunOptions {
  // Variables for the run, "NAME=value", each replacing the test's own of that name. HOME, the
  // XDG folders, EDITOR, TMPDIR, NO_COLOR, TERM and VELLIX_* of the test's environment are never
  // passed on, so a run sees only what the test gives it.
  std::vector<std::string> environment;
  std::optional<std::string> input;  // standard input; /dev/null when none
  const char* stdoutPath = nullptr;  // standard output to this file instead of being collected
  bool errorOnTerminal = false;      // standard error is a pseudo-terminal
  // Standard output is a pseudo-terminal (stdoutPath is ignored); out is what it showed, each
  // line end as the terminal shows it ("\r\n").
  bool outputOnTerminal = false;
  unsigned short terminalColumns = 0;  // the terminal's window width; 0 leaves it unset
  bool inputOnTerminal = false;        // standard input is a pseudo-terminal (input is ignored)
  bool inputClosed = false;            // standard input is closed (input is ignored)
  bool outputClosed = false;           // standard output is closed (stdoutPath is ignored)
  // Once standard error shows this text, the process gets SIGINT (once).
  std::string interruptWhenErrorShows;
  // Once standard output shows this text, the process gets SIGTERM (once).
  std::string terminateWhenOutputShows;
  // A run that takes longer is killed and reported: a bound for a run that would hang, not a
  // measure of speed.
  std::chrono::seconds limit{120};
};

// Runs vellix with args (any bytes but zero). When stdoutPath is given, standard output goes to
// that file instead of being collected (such as /dev/full, to see writing fail).
CommandResult RunVellix(const std::vector<std::string>& args, const char* stdoutPath = nullptr);
CommandResult RunVellix(const std::vector<std::string>& args, const RunOptions& options);

}  // namespace vellix::cli::testing

#endif  // VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H
