// The file-system test whether a path names anything.
#include "platform/file_exists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace vellix {
namespace {

using namespace std::string_literals;

// Builds one scratch folder that holds a file, a folder, a link to the file and a link to nothing,
// then asks FileExists about paths into and around it. The answer follows links, so a link counts
// only when its target is there.
TEST(FileExistsTest, TrueForAnythingThatIsThereFalseOtherwise) {
  ScratchFolder folder;
  WriteFile(folder.Path("NOTES.NTS"), "");
  std::filesystem::create_directory(folder.Path("folder"));
  std::filesystem::create_symlink("NOTES.NTS", folder.Path("link"));
  // The link itself is made without complaint although its target is missing, so the folder lists
  // a name that must still answer false.
  std::filesystem::create_symlink("nowhere", folder.Path("dangling"));
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {folder.Path("NOTES.NTS"), true},
      {folder.Path("folder"), true},  // a folder passes too
      {folder.Path("link"), true},
      {folder.Path("dangling"), false},
      {folder.Path("notes.nts"), false},  // names keep their case
      {folder.Path("missing"), false},
      {folder.Path("NOTES.NTS/x"), false},
      {"", false},
      {folder.Path("NOTES.NTS") + "\0x"s, false},
      {folder.Path(std::string(5000, 'a')), false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

}  // namespace
}  // namespace vellix
