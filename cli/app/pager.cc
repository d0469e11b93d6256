/*
 * Puts a child process between this one and the terminal by swapping descriptor 1 for the write
 * end of a pipe, until the Pager is destroyed. Because the descriptor itself is swapped, writers
 * such as std::cout need no change. Both functions look at descriptor 1, so TerminalColumns has to
 * be called before Start, which makes it a pipe.
 */
#include "app/pager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "commands/text_editor.h"
#include "text/terminal_text.h"

extern char** environ;

namespace vellix::cli {

std::unique_ptr<Pager> Pager::Start(const EnvironmentLookup& environment) {
  if (!IsTerminal(STDOUT_FILENO)) return nullptr;
  const std::optional<std::string> pager = environment("PAGER");
  std::vector<std::string> words = CommandWords(pager.value_or("less -FRX"));
  if (words.empty()) return nullptr;
  int ends[2];
  // O_CLOEXEC keeps the write end out of the pager: holding a copy of it, the pager would never
  // see the end of its input.
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (spawned != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
    ::close(ends[1]);
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return nullptr;
  }
  ::close(ends[1]);
  return std::unique_ptr<Pager>(new Pager(pid));
}

Pager::~Pager() {
  std::cout.flush();
  // The pager reads to the end of its input, which closing standard output gives it.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  } else {
    ::close(STDOUT_FILENO);
  }
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::size_t TerminalColumns(const EnvironmentLookup& environment) {
  if (!IsTerminal(STDOUT_FILENO)) return 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const std::string columns = environment("COLUMNS").value_or("");
  std::size_t value = 0;
  for (const char c : columns) {
    // The bound is tested before the multiplication, so value cannot overflow: 12345 is returned
    // as it is, while 123456 finds value at 12345 before its last digit and gives 0.
    if (c < '0' || c > '9' || value > 10000) return 0;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

}  // namespace vellix::cli
