// The configuration's atomic replace under power lost at each of its syncs: a simulated disk behind
// the platform's file calls (platform/file_calls.h) keeps what each sync made durable, and after
// the "reboot" the configuration is the old one or the new one, never empty or half, whether the
// unsynced rename reached the disk or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "platform/file_calls.h"
#include "platform/profile_file.h"
#include "reliability/figure_file.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

constexpr std::size_t kSectorSize = 512;

// The simulated disk: files by number, the folder's names as they are and as last synced.
struct File {
  std::string written;                      // what the file holds now
  std::string synced;                       // what it holds on the disk for sure
  std::optional<std::string> lastUnsynced;  // the last write since the last sync
};
struct Disk {
  std::map<int, File> files;
  std::map<std::string, int> names, syncedNames;
  std::map<int, int> fileOf;  // descriptor -> file; -1 for the folder
  int syncs = 0;
  int loseAt = 0;  // the sync that loses the power; 0 none
  bool lost = false;
};
Disk disk;

int Lost() {
  errno = EIO;
  return -1;
}

int SimOpen(const char* path, int flags, mode_t mode) {
  if (disk.lost) return Lost();
  const int fd = ::open(path, flags, mode);
  if (fd < 0) return fd;
  if ((flags & O_DIRECTORY) != 0) {
    disk.fileOf[fd] = -1;
  } else {
    const int number = static_cast<int>(disk.files.size()) + 1;
    disk.files[number] = File();
    disk.names[path] = number;
    disk.fileOf[fd] = number;
  }
  return fd;
}
ssize_t SimWrite(int fd, const void* bytes, size_t count) {
  if (disk.lost) return Lost();
  const ssize_t written = ::write(fd, bytes, count);
  if (written > 0 && disk.fileOf.count(fd) != 0) {
    File& file = disk.files[disk.fileOf[fd]];
    file.written.append(static_cast<const char*>(bytes), static_cast<std::size_t>(written));
    file.lastUnsynced =
        std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(written));
  }
  return written;
}
int SimFsync(int fd) {
  if (disk.lost) return Lost();
  if (++disk.syncs == disk.loseAt) {
    disk.lost = true;
    return Lost();
  }
  const int result = ::fsync(fd);
  if (result == 0 && disk.fileOf.count(fd) != 0) {
    if (disk.fileOf[fd] == -1) {
      disk.syncedNames = disk.names;
    } else {
      File& file = disk.files[disk.fileOf[fd]];
      file.synced = file.written;
      file.lastUnsynced.reset();
    }
  }
  return result;
}
int SimRename(const char* from, const char* to) {
  if (disk.lost) return Lost();
  const int result = ::rename(from, to);
  if (result == 0) {
    disk.names[to] = disk.names[from];
    disk.names.erase(from);
  }
  return result;
}

// What the disk holds under path after the power came back, with the folder's names as given.
std::optional<std::string> AfterReboot(const std::map<std::string, int>& names,
                                       const std::string& path, bool torn) {
  const auto name = names.find(path);
  if (name == names.end()) return std::nullopt;
  const File& file = disk.files[name->second];
  std::string bytes = file.synced;
  if (torn && file.lastUnsynced) {
    bytes += file.lastUnsynced->substr(0, kSectorSize / 2);
  }
  return bytes;
}

TEST(ConfigurationPowerLossTest, TheReplaceLeavesTheOldOrTheNewConfiguration) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  const std::string oldText =
      "; the user's own lines\n[Path]\nNotes=/n\n\n[Annotation Files]\nNotesToView=MyNotes\n";
  const std::string newList = "MyNotes," + std::string(3000, 's');
  std::string newText;
  FileCalls& calls = TheFileCalls();
  const FileCalls system = calls;
  calls = FileCalls{SimOpen, SimWrite, SimFsync, SimRename};
  const auto replace = [&](int loseAt) {
    WriteFile(path, oldText);
    disk = Disk();
    disk.files[0] = File{oldText, oldText, std::nullopt};
    disk.names[path] = 0;
    disk.syncedNames = disk.names;
    disk.loseAt = loseAt;
    WriteProfileString(path, "Annotation Files", "NotesToView", newList);
  };
  replace(0);
  const int syncs = disk.syncs;
  newText = ReadFile(path);
  ASSERT_NE(newText, oldText);
  int tried = 0, foundOld = 0, foundNew = 0, damaged = 0;
  for (const bool torn : {false, true}) {
    for (int n = 1; n <= syncs + 1; ++n) {
      SCOPED_TRACE("power lost at sync " + std::to_string(n) + (torn ? ", last write torn" : ""));
      replace(n);
      ++tried;
      // A rename not yet synced may or may not have reached the disk: both are looked at.
      for (const auto* names : {&disk.syncedNames, &disk.names}) {
        const std::optional<std::string> found = AfterReboot(*names, path, torn);
        const bool sound = found == oldText || found == newText;
        EXPECT_TRUE(sound) << (found ? *found : "<no file>");
        if (n > syncs) {
          EXPECT_EQ(found, newText) << "a write that returned is kept";
        }
        foundOld += found == oldText;
        foundNew += found == newText;
        damaged += !sound;
      }
    }
  }
  calls = system;
  EXPECT_GE(syncs, 2) << "the new file and the folder are synced";

  FigureFile figures("configuration_power_loss");
  figures.Set("points_tried", tried);
  figures.Set("found_old", foundOld);
  figures.Set("found_new", foundNew);
  figures.Set("damaged", damaged);
}

}  // namespace
}  // namespace vellix
