// The queue of a note file's writers, kept in the lock space of the file's folder.
#include "indexlib/write_turn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "indexlib/sqlite_connection.h"

namespace vellix {
namespace {

// The folder's lock space from kQueueStart holds a range of kTicketSpan bytes for each of the
// 2^kTagBits tags of a note file. A ticket is the microsecond it was taken modulo kTicketSpan
// (about 12.7 days, far longer than any wait), so tickets of writers waiting at once compare
// as the moments they came, also across the end of the range.
constexpr int kTicketBits = 40;
constexpr int kTagBits = 20;
constexpr std::uint64_t kTicketSpan = std::uint64_t{1} << kTicketBits;
constexpr std::uint64_t kQueueStart = std::uint64_t{1} << (kTicketBits + kTagBits);

// The tag of a note file: its inode number folded to kTagBits bits, so the files of one folder
// have queues of their own (two files of one tag only share a queue).
std::uint64_t TagOf(ino_t inode) noexcept {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kTagBits) - 1;
  std::uint64_t tag = 0;
  for (auto value = static_cast<std::uint64_t>(inode); value != 0; value >>= kTagBits) {
    tag ^= value & kMask;
  }
  return tag;
}

std::uint64_t MicrosNow() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// True when another open file description holds a lock in [start, start + length) of fd: a
// write lock as the probe meets every read lock there. A probe that fails counts as none.
bool HeldIn(int fd, std::uint64_t start, std::uint64_t length) noexcept {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = static_cast<off_t>(start);
  probe.l_len = static_cast<off_t>(length);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

WriteTurn::WriteTurn(const std::string& path, int waitMillis) noexcept
    : wait(LockWait::For(waitMillis)),
      waitMicros(std::min<std::uint64_t>(
          static_cast<std::uint64_t>(std::max(waitMillis, 0)) * 1000u, kTicketSpan / 2)) {
  struct stat file {};
  char folderPath[PATH_MAX];
  if (::stat(path.c_str(), &file) != 0 || !RealFolderOf(path, folderPath)) return;
  folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  range = kQueueStart + (TagOf(file.st_ino) << kTicketBits);
  joined = MicrosNow();
  ticket = joined % kTicketSpan;
  struct flock join {};
  join.l_type = F_RDLCK;
  join.l_whence = SEEK_SET;
  join.l_start = static_cast<off_t>(range + ticket);
  join.l_len = 1;
  if (::fcntl(folder, F_OFD_SETLK, &join) != 0) {
    ::close(folder);
    folder = -1;
    return;
  }
  while (EarlierWriterWaits() && wait.Pause()) {
  }
}

WriteTurn::~WriteTurn() {
  if (folder >= 0) ::close(folder);
}

bool WriteTurn::EarlierWriterWaits() const noexcept {
  // The tickets taken less than the wait ago and before this one: a stretch that shrinks as
  // the wait goes on, and is split in two where it crosses the start of the range.
  const std::uint64_t waited = MicrosNow() - joined;
  if (waited >= waitMicros) return false;
  const std::uint64_t stretch = waitMicros - waited;
  if (ticket >= stretch) return HeldIn(folder, range + ticket - stretch, stretch);
  return (ticket > 0 && HeldIn(folder, range, ticket)) ||
         HeldIn(folder, range + kTicketSpan - (stretch - ticket), stretch - ticket);
}

}  // namespace vellix
