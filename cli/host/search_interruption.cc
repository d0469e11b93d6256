/*
 * Lets Ctrl-C end a long library search early and shows how far the search has come. The
 * constructor clears the flag, installs the SIGINT handler and then registers OnPoll; the
 * destructor takes these back in reverse. OnInterrupt only sets the flag, which OnPoll turns into
 * its answer to the library. The flag is shared by the whole process, so a second object made
 * during a search would clear an interrupt of the first.
 */
#include "host/search_interruption.h"

#include <csignal>

#include "text/decimal_number.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void OnInterrupt(int) { interruptRequested = 1; }

// Progress is redrawn at most this often, so a terminal does not slow the search down.
constexpr std::chrono::milliseconds kProgressInterval{100};

}  // namespace

SearchInterruption::SearchInterruption(bool showProgress, std::ostream& err,
                                       const EnvironmentLookup& environment)
    : showProgress_(showProgress), err_(err) {
  // An unset or unreadable value gives 0, which polls_ never equals because it is raised before
  // the comparison.
  pauseAtPoll_ = ParseDecimal(environment(kPauseVariable).value_or("")).value_or(0);
  // Cleared before the handler is installed, so an interrupt of an earlier search does not stop
  // this one.
  interruptRequested = 0;
  struct sigaction onInterrupt {};
  onInterrupt.sa_handler = OnInterrupt;
  sigemptyset(&onInterrupt.sa_mask);
  sigaction(SIGINT, &onInterrupt, &savedInterrupt_);
  VxSetQuitHandler(&SearchInterruption::OnPoll, this);
}

SearchInterruption::~SearchInterruption() {
  VxSetQuitHandler(nullptr, nullptr);
  sigaction(SIGINT, &savedInterrupt_, nullptr);
  ClearProgress();
}

bool SearchInterruption::Requested() const { return interruptRequested != 0; }

void SearchInterruption::ClearProgress() {
  if (!progressShown_) return;
  err_ << "\r\x1b[K" << std::flush;
  progressShown_ = false;
}

void SearchInterruption::ShowProgress(const char* progress) {
  const auto now = std::chrono::steady_clock::now();
  // After a draw at 0 ms, a call at 60 ms is skipped and one at 100 ms draws; the first call after
  // a clear draws at once.
  if (progressShown_ && now - lastShown_ < kProgressInterval) return;
  lastShown_ = now;
  err_ << "\r\x1b[Ksearching " << PrintableText(progress) << " ..." << std::flush;
  progressShown_ = true;
}

void SearchInterruption::PauseForTest() {
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  // SIGINT is held back until sigsuspend waits, so a signal sent right after the line is written
  // is not lost.
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  err_ << kPausedForTest << std::flush;
  // sigsuspend swaps in this mask and waits in one step; the loop is there because other signals
  // wake it too.
  sigset_t waiting = before;
  sigdelset(&waiting, SIGINT);
  while (interruptRequested == 0) sigsuspend(&waiting);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::uint16_t SearchInterruption::OnPoll(void* user, const char* progress) {
  auto* self = static_cast<SearchInterruption*>(user);
  ++self->polls_;
  if (self->polls_ == self->pauseAtPoll_) self->PauseForTest();
  if (self->showProgress_ && interruptRequested == 0) self->ShowProgress(progress);
  return interruptRequested != 0 ? 1 : 0;
}

}  // namespace vellix::cli
