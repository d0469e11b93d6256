// SearchInterruption: how a long search is watched and stopped. While it lives, Ctrl-C (SIGINT)
// no longer ends vellix: its handler only sets a flag, and the quit handler through which the
// library asks Should_I_Quit answers 1 once the flag is set, so a search (VxSearchNotes,
// VxSearchNotesPage) stops cleanly with the hits found until then. The progress texts of those
// calls (the note just searched) are shown on standard error when it is a terminal.
#ifndef VELLIX_CLI_HOST_SEARCH_INTERRUPTION_H
#define VELLIX_CLI_HOST_SEARCH_INTERRUPTION_H

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "process/environment.h"

namespace vellix::cli {

// The test hook: with VELLIX_TEST_PAUSE_AT_POLL=N in the environment, the Nth call of the quit
// handler writes kPausedForTest to standard error and waits for a signal, so a test can send
// SIGINT at a known point of the search.
inline constexpr const char* kPauseVariable = "VELLIX_TEST_PAUSE_AT_POLL";
inline constexpr const char* kPausedForTest = "vellix: paused in the search for a test\n";

class SearchInterruption {
 public:
  SearchInterruption(bool showProgress, std::ostream& err, const EnvironmentLookup& environment);
  ~SearchInterruption();  // restores SIGINT and the quit handler, and clears the progress line
  SearchInterruption(const SearchInterruption&) = delete;
  SearchInterruption& operator=(const SearchInterruption&) = delete;

  // Ctrl-C was pressed since the search began.
  bool Requested() const;
  // Takes the progress line off the terminal, before a line of output is written.
  void ClearProgress();

 private:
  static std::uint16_t OnPoll(void* user, const char* progress);
  void ShowProgress(const char* progress);
  void PauseForTest();

  bool showProgress_;
  std::ostream& err_;
  std::size_t polls_ = 0;
  std::size_t pauseAtPoll_ = 0;  // 0: no pause
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point lastShown_{};
  struct sigaction savedInterrupt_ {};
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_SEARCH_INTERRUPTION_H
