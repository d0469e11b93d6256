// Read-modify-writes of one file by several processes at once, under the configuration's lock:
// none loses another's change, also with a lock file of another user; a lock file that cannot be
// opened refuses the update, a folder that may not be written runs it without the lock; and the
// new files a killed writer left are cleared.
#include "platform/locked_file_update.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "support/private_mount.h"
#include "support/scratch_folder.h"
#include "support/without_file_privileges.h"

namespace vellix {
namespace {

// Four processes append 25 names each to one list at once; every name is there at the end, each
// process's in the order it wrote them.
void AppendAtOnceAndExpectEveryName(const std::string& path) {
  constexpr int kProcesses = 4, kAppends = 25;
  std::vector<pid_t> children;
  for (int who = 0; who < kProcesses; ++who) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 0; n < kAppends; ++n) {
        const std::string name = std::to_string(who) + "." + std::to_string(n);
        const Status status =
            UpdateProfileString(path, "Annotation Files", "NotesToView",
                                [&](std::string_view list) -> std::optional<std::string> {
                                  return list.empty() ? name : std::string(list) + "," + name;
                                });
        if (!status.ok()) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  char list[4096];
  ReadProfileString(path, "Annotation Files", "NotesToView", "", list, sizeof list);
  const std::string text = std::string(",") + list + ",";
  for (int who = 0; who < kProcesses; ++who) {
    std::size_t last = 0;  // the position after the previous name
    for (int n = 0; n < kAppends; ++n) {
      const std::size_t at = text.find("," + std::to_string(who) + "." + std::to_string(n) + ",");
      ASSERT_NE(at, std::string::npos) << who << "." << n << " in " << list;
      EXPECT_GE(at, last) << "each process's names in the order it wrote them";
      last = at + 1;
    }
  }
}

TEST(LockedFileUpdateTest, ProcessesAppendingAtOnceLoseNothing) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[Annotation Files]\nNotesToView=\n");
  AppendAtOnceAndExpectEveryName(path);
}

// A lock file that another user made (a command run with sudo) and this one may read but not
// write still locks: no writer runs without the lock beside the others.
TEST(LockedFileUpdateTest, ALockFileOfAnotherUserThatMayBeReadStillLocks) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[Annotation Files]\nNotesToView=\n");
  WriteFile(LockFileOf(path), "");
  ASSERT_EQ(::chmod(LockFileOf(path).c_str(), 0444), 0);
  std::string why;
  if (!RunWithoutFilePrivileges([&] { AppendAtOnceAndExpectEveryName(path); }, &why)) {
    GTEST_SKIP() << why;
  }
}

// A lock file that exists but cannot be opened, in a folder that may be written: the update is
// refused with a message that names the lock file, and nothing is written, rather than run
// without the lock and lose another writer's change.
TEST(LockedFileUpdateTest, ALockFileThatCannotBeOpenedRefusesTheUpdate) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=1\n");
  WriteFile(LockFileOf(path), "");
  ASSERT_EQ(::chmod(LockFileOf(path).c_str(), 0), 0);
  Status written;
  std::string why;
  if (!RunWithoutFilePrivileges([&] { written = WriteProfileString(path, "S", "k", "2"); }, &why)) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(written.cause(), EACCES);
  EXPECT_EQ(written.message(),
            "Cannot open the lock file " + LockFileOf(path) + ": Permission denied");
  EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
  // A write that changes nothing needs no lock.
  EXPECT_TRUE(WriteProfileString(path, "S", "k", "1").ok());
}

// In a folder that truly may not be written, by its permissions or a read-only mount, no lock file
// can be made or opened: the update runs without it and fails at the replace, which says why,
// naming the configuration rather than its lock.
TEST(LockedFileUpdateTest, AFolderThatMayNotBeWrittenRunsWithoutTheLock) {
  for (const bool mounted : {false, true}) {
    for (const bool lockFileThere : {false, true}) {
      SCOPED_TRACE(std::string(mounted ? "read-only mount" : "folder of mode 555") +
                   (lockFileThere ? ", a lock file of mode 000" : ", no lock file"));
      ScratchFolder scratch;
      const std::string folder = scratch.Path("config");
      ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
      const std::string path = folder + "/vellix.ini";
      WriteFile(path, "[S]\nk=1\n");
      if (lockFileThere) {
        WriteFile(LockFileOf(path), "");
        ASSERT_EQ(::chmod(LockFileOf(path).c_str(), 0), 0);
      }
      Status written;
      std::string why;
      bool ran = false;
      if (mounted) {
        const PrivateMount readOnly(folder, PrivateMount::Kind::kReadOnly);
        if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();
        written = WriteProfileString(path, "S", "k", "2");
        ran = true;
      } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        ran = RunWithoutFilePrivileges([&] { written = WriteProfileString(path, "S", "k", "2"); },
                                       &why);
        ::chmod(folder.c_str(), 0700);
      }
      if (!ran) GTEST_SKIP() << why;
      EXPECT_EQ(written.cause(), mounted ? EROFS : EACCES) << written.message();
      EXPECT_EQ(written.message().find(".lock"), std::string::npos) << written.message();
      EXPECT_NE(written.message().find(path), std::string::npos) << written.message();
      EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
      EXPECT_EQ(std::filesystem::exists(LockFileOf(path)), lockFileThere);
    }
  }
}

TEST(LockedFileUpdateTest, AWriteClearsOnlyTheNewFilesOfEndedWriters) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[S]\nk=1\n");
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  // The wait also reaps the child; until then its id would still belong to a process.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string endedName = "vellix.ini.new-" + std::to_string(ended) + "-3";
  const std::string runningName = "vellix.ini.new-" + std::to_string(::getpid()) + "-1";
  // Names a user may give files of their own, which look alike but are not a writer's.
  const std::vector<std::string> kept = {runningName, "vellix.ini.new-backup", "vellix.ini.new-1-",
                                         "vellix.ini.bak",
                                         "other.ini.new-" + std::to_string(ended) + "-1"};
  WriteFile(folder.Path(endedName), "[S]\nk=");
  for (const std::string& name : kept) WriteFile(folder.Path(name), "mine");
  ASSERT_TRUE(WriteProfileString(path, "S", "k", "2").ok());
  std::vector<std::string> expected = kept;
  expected.push_back("vellix.ini");
  expected.push_back("vellix.ini.lock");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
  EXPECT_EQ(ReadFile(path), "[S]\nk=2\n");
}

}  // namespace
}  // namespace vellix
