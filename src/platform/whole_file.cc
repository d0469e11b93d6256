// Reading a file whole, and replacing one through a synced file beside it and a rename.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/file_calls.h"

namespace vellix {

FileCalls& TheFileCalls() noexcept {
  static FileCalls calls = {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }, ::write,
      ::fsync, ::rename};
  return calls;
}

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

Status ErrnoStatus(int error, std::string_view doing, const std::string& path) {
  std::string message(doing);
  message += ' ';
  message += path;
  message += ": ";
  message += std::generic_category().message(error);
  return Status::Error(error, std::move(message));
}

// Closes the descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd(fd) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd; }

 private:
  int fd;
};

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = TheFileCalls().write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// A file created beside the target under a name no other file has; closed, and removed unless
// Keep() was called, when this object goes.
class NewFileBeside {
 public:
  NewFileBeside(const std::string& target, mode_t mode) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
      fd = TheFileCalls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0 || errno != EEXIST) break;
    }
    openError = fd >= 0 ? 0 : errno;
  }
  ~NewFileBeside() {
    if (fd >= 0) ::close(fd);
    if (openError == 0 && !kept) ::unlink(name.c_str());
  }
  NewFileBeside(const NewFileBeside&) = delete;
  NewFileBeside& operator=(const NewFileBeside&) = delete;

  // 0 when the file was created, else the errno of the failed open.
  int OpenError() const { return openError; }
  int get() const { return fd; }
  // 0, or the errno of a failed close; a close that fails may have lost written data.
  int Close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0 ? 0 : errno;
  }
  const std::string& Name() const { return name; }
  void Keep() { kept = true; }

 private:
  std::string name;
  int fd = -1;
  int openError = 0;
  bool kept = false;
};

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ReplacedPath(const std::string& path) {
  struct stat linkStatus;
  if (::lstat(path.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved == nullptr ? path : std::string(resolved.get());
}

Status ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  // Non-blocking, so that opening a pipe cannot wait for a writer; it is refused below anyway.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return ErrnoStatus(errno, "Cannot open", path);
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return ErrnoStatus(errno, "Cannot read", path);
  if (S_ISDIR(status.st_mode)) return ErrnoStatus(EISDIR, "Cannot read", path);
  if (!S_ISREG(status.st_mode)) return ErrnoStatus(EINVAL, "Not a regular file:", path);
  if (status.st_size > 0) text.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      text.clear();
      return ErrnoStatus(error, "Cannot read", path);
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return Status::Ok();
}

Status ReplaceFileAtomically(const std::string& path, std::string_view contents,
                             mode_t newFileMode) {
  const std::string target = ReplacedPath(path);
  // The rename needs only the folder's permission; a file its owner made read-only, or one on a
  // read-only file system, is refused as a write in place would be.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return ErrnoStatus(errno, "Cannot write", target);
  }
  NewFileBeside replacement(target, newFileMode);
  if (replacement.OpenError() != 0) {
    return ErrnoStatus(replacement.OpenError(), "Cannot create a new file beside", target);
  }
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    if (::fchmod(replacement.get(), old.st_mode & 07777) != 0) {
      return ErrnoStatus(errno, "Cannot keep the permissions of", target);
    }
    // Only a privileged caller may give the file away; anyone else keeps being its owner.
    if (::fchown(replacement.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      return ErrnoStatus(errno, "Cannot keep the owner of", target);
    }
  }
  if (const int error = WriteAll(replacement.get(), contents); error != 0) {
    return ErrnoStatus(error, "Cannot write", replacement.Name());
  }
  if (TheFileCalls().fsync(replacement.get()) != 0) {
    return ErrnoStatus(errno, "Cannot sync", replacement.Name());
  }
  if (const int error = replacement.Close(); error != 0) {
    return ErrnoStatus(error, "Cannot write", replacement.Name());
  }
  if (TheFileCalls().rename(replacement.Name().c_str(), target.c_str()) != 0) {
    return ErrnoStatus(errno, "Cannot replace", target);
  }
  replacement.Keep();
  // The rename is in place; syncing the folder makes it survive a crash. A folder that cannot be
  // opened for this (some file systems refuse) does not undo a write that has already happened.
  FileDescriptor folder(
      TheFileCalls().open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (folder.get() >= 0 && TheFileCalls().fsync(folder.get()) != 0 && errno == EIO) {
    return ErrnoStatus(EIO, "Cannot sync the folder of", target);
  }
  return Status::Ok();
}

}  // namespace vellix
