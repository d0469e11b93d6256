// Atomic whole-file replacement: the permission bits a new file gets and an existing one keeps.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Sets the process's umask while it lives.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
  ~UmaskScope() { ::umask(old); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old;
};

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

struct ModeCase {
  const char* what;
  bool exists;         // the target exists with mode 0640 before the replace
  mode_t newFileMode;  // asked for a new file
  mode_t expected;
};

TEST(WholeFileTest, ANewFileGetsTheModeAskedLessTheUmaskAnOldOneKeepsItsOwn) {
  const UmaskScope umask(022);
  const ModeCase cases[] = {
      {"new file, default mode", false, 0666, 0644},
      {"new file for the user alone", false, 0600, 0600},
      {"existing file", true, 0600, 0640},
  };
  for (const ModeCase& c : cases) {
    ScratchFolder folder;
    const std::string path = folder.Path("vellix.ini");
    if (c.exists) {
      WriteFile(path, "old\n");
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    ASSERT_TRUE(ReplaceFileAtomically(path, "new\n", c.newFileMode).ok()) << c.what;
    EXPECT_EQ(ReadFile(path), "new\n") << c.what;
    EXPECT_EQ(ModeOf(path), c.expected) << c.what;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"vellix.ini"}) << c.what;
  }
}

}  // namespace
}  // namespace vellix
