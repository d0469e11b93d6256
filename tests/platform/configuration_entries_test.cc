// The note-file list of the configuration, split into names, joined back, and names removed.
#include "platform/configuration_entries.h"

#include <gtest/gtest.h>

#include <optional>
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

struct WithoutCase {
  std::string list;
  std::vector<std::string> removed;
  std::optional<std::string> written;  // nullopt: the list names none of them
};

TEST(ConfigurationEntriesTest, RemovedNamesGoWithOneCommaAndTheRestStayInPlace) {
  const WithoutCase cases[] = {
      {"ALPHA,BETA,GAMMA", {"BETA"}, "ALPHA,GAMMA"},
      {"ALPHA,BETA,GAMMA", {"GAMMA"}, "ALPHA,BETA"},
      {"ALPHA,BETA,GAMMA", {"ALPHA"}, "BETA,GAMMA"},
      {"ALPHA,BETA,GAMMA", {"GAMMA", "ALPHA", "BETA"}, ""},
      {"ALPHA", {"ALPHA"}, ""},
      // A name listed twice goes twice; blanks are part of a name, and an empty name is a name.
      {"A,B,A,C", {"A"}, "B,C"},
      {" A,A", {"A"}, " A"},
      {"A,,B", {""}, "A,B"},
      {"ALPHA,BETA", {"GAMMA", "alpha"}, std::nullopt},
      {"", {"A"}, std::nullopt},
      {"A,B", {}, std::nullopt},
  };
  for (const WithoutCase& c : cases) {
    EXPECT_EQ(NoteFileListWithout(c.list, c.removed), c.written) << c.list;
  }
}

}  // namespace
}  // namespace vellix
