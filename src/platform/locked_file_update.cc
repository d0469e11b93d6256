// The configuration's lock file, the sweep of new files left by a killed writer, and the
// read-modify-write that runs under the lock.
#include "platform/locked_file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/whole_file.h"

namespace vellix {
namespace {

Status ErrnoStatus(int error, std::string_view doing, const std::string& path) {
  return Status::Error(
      error, std::string(doing) + " " + path + ": " + std::generic_category().message(error));
}

// Whether the folder that holds path may not be written by this process at all (its permission
// bits, a read-only file system): no lock file can be made there, and no replace can either.
bool FolderRefusesWrites(const std::string& path) {
  if (::faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

// An exclusive flock() on the lock file, released when this object goes (closing the descriptor
// releases it, also when the process dies). status() is ok when the lock is held, and also when
// no lock file can be opened because the folder itself may not be written: the update then runs
// without the lock.
class FileUpdateLock {
 public:
  explicit FileUpdateLock(const std::string& lockPath) : lockPath(lockPath) {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const int openError = fd < 0 ? errno : 0;
    // A lock file that another user made (a command run with sudo) is often readable but not
    // writable by this one; flock() needs no write access, so it locks as well.
    if (openError == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Only a folder that truly may not be written runs without the lock: the replace fails
      // there anyway and says why. A lock file that exists but cannot be opened in a folder that
      // may be written would let two writers in at once, so the update is refused.
      const bool refused = openError == EACCES || openError == EROFS || openError == EPERM;
      if (!refused || !FolderRefusesWrites(lockPath)) {
        taken = ErrnoStatus(openError, "Cannot open the lock file", lockPath);
      }
      return;
    }
    // Polled rather than blocking, so a writer that hangs holding the lock costs the others a
    // clear failure after a bounded wait instead of a hang of their own.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFileUpdateLockWaitMillis);
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) {
        taken = ErrnoStatus(error, "Cannot lock the lock file", lockPath);
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        taken = ErrnoStatus(error, "Another program keeps the lock of the configuration", lockPath);
        return;
      }
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
  }
  ~FileUpdateLock() {
    if (fd >= 0) ::close(fd);
  }
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

  const Status& status() const { return taken; }

 private:
  std::string lockPath;
  int fd = -1;
  Status taken;
};

// True for "new-PID-N" whose PID names no running process.
bool LeftByAnEndedWriter(std::string_view suffix) {
  constexpr std::string_view kPrefix = "new-";
  if (suffix.substr(0, kPrefix.size()) != kPrefix) return false;
  suffix.remove_prefix(kPrefix.size());
  const std::size_t dash = suffix.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == suffix.size() || dash > 9) {
    return false;
  }
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (i != dash && (suffix[i] < '0' || suffix[i] > '9')) return false;
  }
  pid_t pid = 0;
  std::from_chars(suffix.data(), suffix.data() + dash, pid);
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

struct FolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Removes target.new-PID-N files of writers that no longer run. Best effort: a folder that cannot
// be listed or a file that cannot be removed is left as it is.
void RemoveLeftNewFiles(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  std::unique_ptr<DIR, FolderCloser> dir(::opendir(FolderOf(target).c_str()));
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    if (!LeftByAnEndedWriter(name.substr(prefix.size()))) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

}  // namespace

std::string LockFileOf(const std::string& path) { return ReplacedPath(path) + ".lock"; }

namespace {

// The text of the file edited; changed tells whether edit changed it.
Status EditedText(const std::string& path, const std::function<Status(std::string& text)>& edit,
                  std::string& text, bool& changed) {
  text.clear();
  changed = false;
  if (Status read = ReadWholeFile(path, text); !read.ok() && read.cause() != ENOENT) return read;
  const std::string before = text;
  if (Status status = edit(text); !status.ok()) return status;
  changed = text != before;
  return Status::Ok();
}

}  // namespace

Status UpdateFileUnderLock(const std::string& path,
                           const std::function<Status(std::string& text)>& edit,
                           mode_t newFileMode) {
  // Once without the lock: an update that changes nothing (the usual case of a check of the list)
  // or that cannot be made takes no lock, makes no lock file and writes nothing. Whatever another
  // writer does next is ordered after it, as it would be after a write of the same text.
  std::string text;
  bool changed = false;
  if (Status first = EditedText(path, edit, text, changed); !first.ok() || !changed) return first;
  // Again under the lock, on the text as it stands now.
  return RunUnderFileLock(path, [&] { return UpdateLockedFile(path, edit, newFileMode); });
}

Status RunUnderFileLock(const std::string& path, const std::function<Status()>& work) {
  const FileUpdateLock lock(LockFileOf(path));
  if (!lock.status().ok()) return lock.status();
  RemoveLeftNewFiles(ReplacedPath(path));
  return work();
}

Status UpdateLockedFile(const std::string& path,
                        const std::function<Status(std::string& text)>& edit, mode_t newFileMode) {
  std::string text;
  bool changed = false;
  if (Status edited = EditedText(path, edit, text, changed); !edited.ok() || !changed) {
    return edited;
  }
  return ReplaceFileAtomically(path, text, newFileMode);
}

}  // namespace vellix
