// Read-modify-writes of one file by several processes at once, under the configuration's lock:
// none loses another's change, and the new files a killed writer left are cleared.
#include "platform/locked_file_update.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Forks real processes around one profile file and looks at what is left in it and beside it. Each
// update reads the list, adds a name and writes the file back; if two writers could start from the
// same list, one of the names would be lost. The second test plants leftover files by hand, with
// the ids of an ended and of a running process in their names, and lets one ordinary write do the
// clearing.
TEST(LockedFileUpdateTest, ProcessesAppendingAtOnceLoseNothing) {
  ScratchFolder folder;
  const std::string path = folder.Path("vellix.ini");
  WriteFile(path, "[Annotation Files]\nNotesToView=\n");
  constexpr int kProcesses = 4, kAppends = 25;
  std::vector<pid_t> children;
  for (int who = 0; who < kProcesses; ++who) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths, so it never goes on into the parent's checks
    // and runs none of the destructors it copied at the fork.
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
  // The 100 names and their commas come to 459 characters, so the list is read uncut.
  char list[4096];
  ReadProfileString(path, "Annotation Files", "NotesToView", "", list, sizeof list);
  // Commas at both ends let the first and last names be sought like the others, and keep "1.2"
  // from being found inside "1.20".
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
