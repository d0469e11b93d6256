// Runs the built vellix binary as a user's shell would, with standard input from /dev/null, and
// collects what it writes and its exit status.
#ifndef VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H
#define VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H

#include <string>
#include <vector>

namespace vellix::cli::testing {

struct CommandResult {
  int status = -1;  // the exit status; 128 + the signal number when a signal ended the process
  std::string out;
  std::string err;
};

// Runs vellix with args (any bytes but zero). When stdoutPath is given, standard output goes to
// that file instead of being collected (such as /dev/full, to see writing fail).
CommandResult RunVellix(const std::vector<std::string>& args, const char* stdoutPath = nullptr);

}  // namespace vellix::cli::testing

#endif  // VELLIX_TESTS_E2E_CLI_COMMAND_RUNNER_H
