// ChildProcess: a function run in a forked child that reports numbers through a pipe, and can be
// told to go on or be killed at any moment.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace vellix {

// How it works: the constructor forks. The child runs body with a Channel and ends with _exit of
// what body returns, so nothing of the test's own state (its files, its test framework) runs
// again in the child. Reports are 8-byte numbers, written whole, so a child killed between two
// reports leaves only whole reports in the pipe, and the parent reads every one the child wrote
// before it died. The child must not rely on anything the parent holds open, such as an SQLite
// connection; it opens what it uses.
class ChildProcess {
 public:
  // The child's ends of the two pipes.
  class Channel {
   public:
    Channel(int reportFd, int commandFd) : reportFd(reportFd), commandFd(commandFd) {}
    // Sends value to the parent. False when the parent has gone.
    bool Report(std::uint64_t value) const;
    // Waits for the parent's next Tell(); nullopt when the parent has gone.
    std::optional<std::uint64_t> Await() const;

   private:
    int reportFd;
    int commandFd;
  };

  explicit ChildProcess(const std::function<int(const Channel&)>& body);
  ~ChildProcess();  // kills the child if it still runs, and reaps it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid > 0; }

  // The child's next report, waiting at most timeout; nullopt on timeout or when the child has
  // ended and every report was read.
  std::optional<std::uint64_t> NextReport(std::chrono::milliseconds timeout);
  void Tell(std::uint64_t value);

  // Stops the child with SIGSTOP where it is, as a suspended process; Kill still ends it.
  void Stop();
  // Kills the child with SIGKILL, wherever it is, and reaps it.
  void Kill();
  // Waits for the child to end; its exit code, or -1 when it was killed or did not start.
  int Wait();

 private:
  pid_t pid = -1;
  int reportFd = -1;   // the parent's read end
  int commandFd = -1;  // the parent's write end
  bool reaped = false;
  int exitCode = -1;
};

}  // namespace vellix
