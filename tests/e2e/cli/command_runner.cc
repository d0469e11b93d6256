#include "command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

extern char** environ;

namespace vellix::cli::testing {
namespace {

// A fresh folder for the output files of one run, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const std::filesystem::path pattern = std::filesystem::temp_directory_path() / "vellix-XXXXXX";
    std::string name = pattern.string();
    if (mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = name;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  std::filesystem::path File(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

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
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CommandResult RunVellix(const std::vector<std::string>& args, const char* stdoutPath) {
  const TemporaryFolder folder;
  const std::string outPath = stdoutPath ? std::string(stdoutPath) : folder.File("out").string();
  const std::string errPath = folder.File("err").string();

  SpawnFileActions actions;
  actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
  actions.Open(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);

  std::string program = VELLIX_BINARY;
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argvTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), environ);
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }

  CommandResult result;
  if (WIFEXITED(waitStatus)) {
    result.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    result.status = 128 + WTERMSIG(waitStatus);
  }
  if (!stdoutPath) result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace vellix::cli::testing
