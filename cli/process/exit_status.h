// The exit status of vellix, shared by every command.
#ifndef VELLIX_CLI_PROCESS_EXIT_STATUS_H
#define VELLIX_CLI_PROCESS_EXIT_STATUS_H

namespace vellix::cli {

enum class ExitStatus : int {
  kSuccess = 0,
  kNothingFound = 1,   // a reference that names no passage, a book or chapter that does not exist,
                       // no note where one was asked for, a search without a hit
  kUsage = 2,          // the command line could not be read
  kFailure = 3,        // the command could not be carried out (output not written, a message box
                       // of the library, an unknown note-set code, an unreadable configuration)
  kInterrupted = 130,  // stopped by Ctrl-C (SIGINT), as a shell reports a process that SIGINT ended
};

// The worse of two outcomes, so a command over several inputs reports the worst one.
constexpr ExitStatus Worse(ExitStatus a, ExitStatus b) { return a > b ? a : b; }

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PROCESS_EXIT_STATUS_H
