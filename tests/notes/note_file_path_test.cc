// Which note file names, notes folders and paths are accepted.
#include "notes/note_file_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

// Checks that a note file name can only name an entry directly inside the notes folder, and that
// folder and name join into a path of at most 159 characters. Dots are refused only when they are
// the entire name, "." or "..", so "a..b" and "..." pass.
TEST(NoteFilePathTest, OnlyNamesOfFilesInsideTheNotesFolderPass) {
  for (const char* name : {"ALPHA", "a b", " lead", "x.db", "a..b", "...", "~", "ü"}) {
    EXPECT_TRUE(CheckNoteFileName(name).ok()) << name;
  }
  // Either kind of slash is refused wherever it stands, at the start, in the middle or at the end.
  for (const char* name :
       {"", ".", "..", "../x", "/etc/passwd", "sub/x", "x/", "sub\\x", "..\\x", "C:\\x"}) {
    const Status refused = CheckNoteFileName(name);
    EXPECT_FALSE(refused.ok()) << name;
    EXPECT_NE(refused.message().find("is refused"), std::string::npos);
  }
}

TEST(NoteFilePathTest, PathsFitTheirFieldOrAreRefusedWhole) {
  std::string path;
  ASSERT_TRUE(BuildNoteFilePath("/notes", "ALPHA", path).ok());
  EXPECT_EQ(path, "/notes/ALPHA");

  const std::string folder(127, 'd');
  EXPECT_TRUE(CheckNotesFolder(folder).ok());
  EXPECT_FALSE(CheckNotesFolder(folder + "d").ok()) << "128 characters do not fit";
  EXPECT_FALSE(CheckNotesFolder("").ok()) << "paths would start at the root";

  const std::string fits(159 - 128, 'n');  // 127 + "/" + 31 = 159 characters
  ASSERT_TRUE(BuildNoteFilePath(folder, fits, path).ok());
  EXPECT_EQ(path.size(), 159u);
  // One more character makes 160. The path still holds the 159 characters of the call before, so
  // finding it empty proves that a refusal clears it.
  const Status tooLong = BuildNoteFilePath(folder, fits + "n", path);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_TRUE(path.empty()) << "never cut";
  EXPECT_FALSE(BuildNoteFilePath("/notes", "../x", path).ok());
  EXPECT_FALSE(BuildNoteFilePath("", "ALPHA", path).ok());

  const Status hostile = BuildNoteFilePath("/notes", std::string(100000, 'n'), path);
  EXPECT_LT(hostile.message().size(), 200u) << "the message quotes a short piece";
}

}  // namespace
}  // namespace vellix
