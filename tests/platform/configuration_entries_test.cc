// The note-file list of the configuration, split into names and joined back.
#include "platform/configuration_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vellix {
namespace {

struct ListCase {
  std::string list;
  std::vector<std::string_view> names;
};

TEST(ConfigurationEntriesTest, NoteFileListsSplitAtEveryCommaAndJoinBack) {
  const ListCase cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A,B,C", {"A", "B", "C"}},
      {" A , B", {" A ", " B"}},
      {"A,,B", {"A", "", "B"}},
      {"A,", {"A", ""}},
      {",", {"", ""}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(SplitNoteFileList(c.list), c.names) << c.list;
    EXPECT_EQ(JoinNoteFileList(c.names), c.list);
  }
}

}  // namespace
}  // namespace vellix
