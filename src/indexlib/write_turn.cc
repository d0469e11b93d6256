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
// How many tickets before its own a writer counts at the most: more writers of one file than
// that never wait at once.
constexpr std::size_t kMostCounted = 32;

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

// How many locks other open file descriptions hold in [start, end) of fd, up to most. A write
// lock as the probe meets every read lock there; the kernel names one of them, and the stretches
// on either side of it are counted in turn. A probe that fails counts as none.
std::size_t LocksIn(int fd, std::uint64_t start, std::uint64_t end, std::size_t most) noexcept {
  if (start >= end || most == 0) return 0;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = static_cast<off_t>(start);
  probe.l_len = static_cast<off_t>(end - start);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
  // The lock found, within [start, end) (a length of 0 reaches to the end).
  const auto from = std::max(start, static_cast<std::uint64_t>(probe.l_start));
  const std::uint64_t to = probe.l_len == 0
                               ? end
                               : std::min(end, static_cast<std::uint64_t>(probe.l_start) +
                                                   static_cast<std::uint64_t>(probe.l_len));
  const std::size_t before = LocksIn(fd, start, from, most - 1);
  return 1 + before + LocksIn(fd, std::max(to, from + 1), end, most - 1 - before);
}

}  // namespace

WriteTurn::WriteTurn(const std::string& path, int waitMillis) noexcept
    : wait(LockWait::For(waitMillis)),
      waitsEnd(LockWait::Clock::now() +
               std::chrono::milliseconds(std::int64_t{std::max(waitMillis, 0)} * kWaitsInAll)),
      allMicros(std::min<std::uint64_t>(
          static_cast<std::uint64_t>(std::max(waitMillis, 0)) * 1000u * kWaitsInAll,
          kTicketSpan / 2)) {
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
  const auto step = std::chrono::milliseconds(std::max(waitMillis, 0));
  for (std::size_t before = WritersBefore(); before > 0 && wait.Pause();) {
    const std::size_t left = WritersBefore();
    // The queue moved: the wait begins again, within the wait in all.
    if (left < before) wait = LockWait(std::min(LockWait::Clock::now() + step, waitsEnd));
    before = left;
  }
}

WriteTurn::~WriteTurn() {
  if (folder >= 0) ::close(folder);
}

std::size_t WriteTurn::WritersBefore() const noexcept {
  // The tickets taken less than the wait in all ago and before this one: a stretch that shrinks
  // as the wait goes on, and is split in two where it crosses the start of the range.
  const std::uint64_t waited = MicrosNow() - joined;
  if (waited >= allMicros) return 0;
  const std::uint64_t stretch = allMicros - waited;
  if (ticket >= stretch)
    return LocksIn(folder, range + ticket - stretch, range + ticket, kMostCounted);
  const std::size_t early = LocksIn(folder, range, range + ticket, kMostCounted);
  return early + LocksIn(folder, range + kTicketSpan - (stretch - ticket), range + kTicketSpan,
                         kMostCounted - early);
}

}  // namespace vellix
