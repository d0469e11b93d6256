/*
 * Starts the binary named by VELLIX_BINARY as a child process and gathers its exit status and what
 * it wrote. Its streams are tied to files in a temporary folder, to one pseudo-terminal, or
 * closed, and posix_spawn applies that together with the prepared argument and environment arrays.
 * The parent then polls until the child ends, draining the terminal, sending the requested signals
 * and enforcing the time limit. The result is filled in after the child has ended, before the
 * folder is removed.
 */
#include "command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

extern char** environ;

namespace vellix::cli::testing {
namespace {

// A fresh folder for the output files of one run, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const std::filesystem::path pattern = std::filesystem::temp_directory_path() / "vellix-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable copy of the pattern; the
    // string then holds the real name.
    std::string name = pattern.string();
    if (mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = name;
  }
  ~TemporaryFolder() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  std::filesystem::path File(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Owns the list of descriptor changes that posix_spawn makes in the child before the program
// starts. The posix_spawn calls return their error number instead of setting errno, so Open and
// Close throw with the returned value.
class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  void Open(int fd, const std::string& path, int flags) {
    const int result = posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0600);
    if (result != 0) throw std::system_error(result, std::generic_category(), "addopen");
  }
  void Close(int fd) {
    const int result = posix_spawn_file_actions_addclose(&actions_, fd);
    if (result != 0) throw std::system_error(result, std::generic_category(), "addclose");
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The master side of a pseudo-terminal, whose slave becomes the child's standard error.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0 || ptsname(fd_) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "posix_openpt");
    }
    // ptsname returns a pointer to storage that a later call may overwrite, so the path is copied.
    slave_ = ptsname(fd_);
    // Without O_NONBLOCK, Drain would wait in read for more output, and the loop in RunVellix
    // could not reach its deadline check.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() { close(fd_); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slave_; }
  void SetColumns(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(fd_, TIOCSWINSZ, &size);
  }
  // Appends what the terminal shows now.
  void Drain(std::string& shown) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) shown.append(buffer, got);
  }

 private:
  int fd_ = -1;
  std::string slave_;
};

// A file that cannot be opened reads as an empty text, because the stream iterator then equals the
// end iterator at once.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A prefix ending in "=" withholds one exact name: "TERM=" matches TERM=xterm but not TERMINFO=x.
// "VELLIX_" has no "=", so it withholds every name that begins so.
bool IsWithheld(std::string_view entry) {
  static constexpr std::string_view kWithheld[] = {
      "HOME=",   "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "EDITOR=", "VISUAL=",
      "TMPDIR=", "NO_COLOR=",        "TERM=",          "VELLIX_"};
  for (const std::string_view prefix : kWithheld) {
    if (entry.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& given) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The name keeps its "=", so a given "LANG=C" replaces LANG=en but leaves LANGUAGE=en alone.
    const std::string_view name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : given) replaced |= own.compare(0, name.size(), name) == 0;
    if (!replaced && !IsWithheld(text)) entries.emplace_back(text);
  }
  // The given entries are added after the filter, so a test can still set a withheld name such as
  // HOME.
  entries.insert(entries.end(), given.begin(), given.end());
  return entries;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until
// posix_spawn has returned. The null at the end marks where the array stops.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CommandResult RunVellix(const std::vector<std::string>& args, const char* stdoutPath) {
  RunOptions options;
  options.stdoutPath = stdoutPath;
  return RunVellix(args, options);
}

CommandResult RunVellix(const std::vector<std::string>& args, const RunOptions& options) {
  // Declared first, so the folder outlasts everything that uses its files and is removed on a
  // throw as well.
  const TemporaryFolder folder;
  const std::string outPath =
      options.stdoutPath ? std::string(options.stdoutPath) : folder.File("out").string();
  const std::string errPath = folder.File("err").string();
  std::string inPath = "/dev/null";
  if (options.input) {
    inPath = folder.File("in").string();
    WriteFile(inPath, *options.input);
  }
  // One terminal serves all streams that ask for one. With output and error both on it, their
  // texts mix, and result.out and result.err both hold the mixture.
  std::optional<PseudoTerminal> terminal;
  if (options.errorOnTerminal || options.inputOnTerminal || options.outputOnTerminal) {
    terminal.emplace();
    if (options.terminalColumns != 0) terminal->SetColumns(options.terminalColumns);
  }

  SpawnFileActions actions;
  if (options.inputClosed) {
    actions.Close(STDIN_FILENO);
  } else if (options.inputOnTerminal) {
    actions.Open(STDIN_FILENO, terminal->SlavePath(), O_RDONLY | O_NOCTTY);
  } else {
    actions.Open(STDIN_FILENO, inPath, O_RDONLY);
  }
  if (options.outputClosed) {
    actions.Close(STDOUT_FILENO);
  } else if (options.outputOnTerminal) {
    actions.Open(STDOUT_FILENO, terminal->SlavePath(), O_RDWR | O_NOCTTY);
  } else {
    actions.Open(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
  }
  if (options.errorOnTerminal) {
    actions.Open(STDERR_FILENO, terminal->SlavePath(), O_RDWR | O_NOCTTY);
  } else {
    actions.Open(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);
  }

  std::string program = VELLIX_BINARY;
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(argvTexts);
  std::vector<std::string> environmentTexts = ChildEnvironment(options.environment);
  std::vector<char*> environment = Pointers(environmentTexts);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), environment.data());
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");

  CommandResult result;
  std::string shown;  // what the terminal showed
  // An empty trigger counts as already handled; find would otherwise match the empty text at
  // position 0 and the signal would go out at once.
  bool interrupted = options.interruptWhenErrorShows.empty();
  bool terminated = options.terminateWhenOutputShows.empty();
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  int waitStatus = 0;
  while (true) {
    const pid_t ended = waitpid(pid, &waitStatus, WNOHANG);
    if (ended < 0 && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    // Draining comes after waitpid but before the break, so the last pass still takes in what the
    // child wrote just before it ended.
    if (terminal) terminal->Drain(shown);
    if (ended == pid) break;
    if (!interrupted) {
      const std::string errorSoFar = options.errorOnTerminal ? shown : ReadFile(errPath);
      if (errorSoFar.find(options.interruptWhenErrorShows) != std::string::npos) {
        kill(pid, SIGINT);
        interrupted = true;
      }
    }
    if (!terminated && !options.outputClosed && !options.outputOnTerminal &&
        ReadFile(outPath).find(options.terminateWhenOutputShows) != std::string::npos) {
      kill(pid, SIGTERM);
      terminated = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so that it does not remain as a zombie while the exception is
      // reported.
      waitpid(pid, &waitStatus, 0);
      throw std::runtime_error("vellix ran longer than the limit of a test run");
    }
    // With no descriptors to watch, poll is just a sleep of 2 milliseconds between checks.
    poll(nullptr, 0, 2);
  }

  if (WIFEXITED(waitStatus)) {
    result.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    // The convention of shells: SIGINT is 2, so a run it ends gives 130, the value of
    // kInterrupted.
    result.status = 128 + WTERMSIG(waitStatus);
  }
  if (options.outputOnTerminal) {
    result.out = shown;
  } else if (!options.stdoutPath && !options.outputClosed) {
    result.out = ReadFile(outPath);
  }
  result.err = options.errorOnTerminal ? shown : ReadFile(errPath);
  return result;
}

}  // namespace vellix::cli::testing
