/*
 * Reads a whole descriptor or regular file into a string with POSIX calls. The path reader opens
 * and checks the file, then leaves the reading to the descriptor reader. A failure gives nullopt
 * and the strerror text in reason, which must not be null.
 */
#include "file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellix::cli {
namespace {

// Closes a descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool Fail(std::string* reason, int error) {
  *reason = std::strerror(error);
  return false;
}

}  // namespace

std::optional<std::string> ReadDescriptorText(int fd, std::string* reason) {
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it got any data, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail(reason, errno);
      return std::nullopt;
    }
    // Zero means the end; empty input therefore gives an empty string, not nullopt.
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadFileText(const std::string& path, std::string* reason) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  // The test stops at a failed open, so errno belongs to the call that failed.
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
    Fail(reason, errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    Fail(reason, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    return std::nullopt;
  }
  return ReadDescriptorText(file.get(), reason);
}

}  // namespace vellix::cli
