// The pager of a long listing: standard output, when it is a terminal, goes through $PAGER (less
// -FRX when PAGER is unset, which shows a text shorter than the screen at once and keeps colours
// and the screen), for as long as the Pager lives. An empty PAGER, output that is no terminal or
// a pager that cannot be started leave standard output as it is.
#ifndef VELLIX_CLI_APP_PAGER_H
#define VELLIX_CLI_APP_PAGER_H

#include <sys/types.h>

#include <memory>

#include "process/environment.h"

namespace vellix::cli {

class Pager {
 public:
  // Starts the pager; nullptr when output is not paged.
  static std::unique_ptr<Pager> Start(const EnvironmentLookup& environment);
  // Flushes standard output to the pager, closes it and waits until the user leaves the pager.
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

 private:
  explicit Pager(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

// The width of the terminal standard output is: its window size, else $COLUMNS; 0 when it is no
// terminal, so what scripts read does not change with the window.
std::size_t TerminalColumns(const EnvironmentLookup& environment);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_APP_PAGER_H
