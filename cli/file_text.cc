#include "file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
  // Closes now; false when closing reports an error (a write that did not reach the disk).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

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
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail(reason, errno);
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadFileText(const std::string& path, std::string* reason) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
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

bool ReplaceFileText(const std::string& path, std::string_view text, std::string* reason) {
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, ignored);
  const std::string finalPath = target.empty() ? path : target.string();
  std::string temporary = finalPath + ".XXXXXX";
  FileDescriptor file(::mkstemp(temporary.data()));
  if (file.get() < 0) return Fail(reason, errno);
  auto abandon = [&](int error) {
    ::unlink(temporary.c_str());
    return Fail(reason, error);
  };
  struct stat status {};
  if (::stat(finalPath.c_str(), &status) == 0 &&
      ::fchmod(file.get(), status.st_mode & 07777) != 0) {
    return abandon(errno);
  }
  if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0) return abandon(errno);
  if (!file.Close()) return abandon(errno);
  if (::rename(temporary.c_str(), finalPath.c_str()) != 0) return abandon(errno);
  return true;
}

}  // namespace vellix::cli
