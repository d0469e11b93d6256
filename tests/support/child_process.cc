// ChildProcess on fork, pipes and poll.
#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellix {
namespace {

// A write may take fewer bytes than asked, so the loop moves p on by what was taken until nothing
// is left.
bool WriteWhole(int fd, const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    // An interrupted call moved no bytes, so it is repeated with the same p and size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly size bytes; false at the end of the pipe or on an error.
bool ReadWhole(int fd, void* bytes, std::size_t size) {
  auto* p = static_cast<unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means every write end is closed; bytes of an incomplete value are then given up.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ChildProcess::Channel::Report(std::uint64_t value) const {
  return WriteWhole(reportFd, &value, sizeof value);
}

std::optional<std::uint64_t> ChildProcess::Channel::Await() const {
  std::uint64_t value = 0;
  if (!ReadWhole(commandFd, &value, sizeof value)) return std::nullopt;
  return value;
}

// Both pipes must exist before the fork so that each side inherits them. On an early return pid
// and both descriptors keep their -1, which turns the other methods into no-ops.
ChildProcess::ChildProcess(const std::function<int(const Channel&)>& body) {
  int reports[2];
  int commands[2];
  if (::pipe(reports) != 0) return;
  if (::pipe(commands) != 0) {
    ::close(reports[0]);
    ::close(reports[1]);
    return;
  }
  pid = ::fork();
  // Each side closes the two ends it does not use; a reader that kept its own copy of the write
  // end would never see the end of the pipe.
  if (pid == 0) {
    ::close(reports[0]);
    ::close(commands[1]);
    // A parent that has gone makes a report fail rather than end the child with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    // Only the low 8 bits of code reach the parent, so 256 reads as 0 in Wait.
    const int code = body(Channel(reports[1], commands[0]));
    ::_exit(code);
  }
  ::close(reports[1]);
  ::close(commands[0]);
  reportFd = reports[0];
  commandFd = commands[1];
  if (pid < 0) {
    ::close(reportFd);
    ::close(commandFd);
    // Back to -1, so the destructor does not close them a second time.
    reportFd = commandFd = -1;
  }
}

ChildProcess::~ChildProcess() {
  if (pid > 0 && !reaped) Kill();
  if (reportFd >= 0) ::close(reportFd);
  if (commandFd >= 0) ::close(commandFd);
}

std::optional<std::uint64_t> ChildProcess::NextReport(std::chrono::milliseconds timeout) {
  if (reportFd < 0) return std::nullopt;
  pollfd ready = {reportFd, POLLIN, 0};
  int polled;
  do {
    polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
  } while (polled < 0 && errno == EINTR);
  // A child that has ended also wakes poll, through POLLHUP; reports still in the pipe are read
  // first, and only then does ReadWhole fail.
  if (polled <= 0) return std::nullopt;
  std::uint64_t value = 0;
  if (!ReadWhole(reportFd, &value, sizeof value)) return std::nullopt;
  return value;
}

void ChildProcess::Tell(std::uint64_t value) {
  if (commandFd >= 0) WriteWhole(commandFd, &value, sizeof value);
}

void ChildProcess::Stop() {
  // Once reaped, the pid may belong to another process, so no signal is sent to it.
  if (pid > 0 && !reaped) ::kill(pid, SIGSTOP);
}

void ChildProcess::Kill() {
  if (pid <= 0 || reaped) return;
  ::kill(pid, SIGKILL);
  // If the child had already exited by itself, the signal changes nothing and Wait stores its real
  // exit code.
  Wait();
}

int ChildProcess::Wait() {
  if (pid <= 0) return -1;
  // A child can be reaped only once, so later calls answer from exitCode.
  if (!reaped) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return exitCode;
}

}  // namespace vellix
