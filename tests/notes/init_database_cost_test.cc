// The cost of INITDATABASE's check of the list, counted in the work it does rather than timed: a
// list of vanished names eight times as long costs at most eight times as much.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "notes/init_database.h"
#include "platform/configuration_entries.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

// Runs INITDATABASE on a list of `names` names, all vanished but every 100th, and gives the
// comparisons of names its rewrite of the list made.
std::size_t ComparisonsToDropVanishedNames(std::size_t names) {
  ScratchFolder folder;
  const std::string notes = folder.Path("notes");
  std::filesystem::create_directory(notes);
  std::string list, kept;
  std::size_t keptCount = 0;
  for (std::size_t n = 0; n < names; ++n) {
    const std::string name = "NoteSet" + std::to_string(n);
    list += (n == 0 ? "" : ",") + name;
    if (n % 100 == 0) {
      WriteFile(notes + "/" + name, "");
      kept += (kept.empty() ? "" : ",") + name;
      ++keptCount;
    }
  }
  const std::string config = folder.Path("host.ini");
  WriteFile(config, "[Path]\nNotes=" + notes + "\n[Annotation Files]\nNotesToView=" + list + "\n");
  const std::size_t before = NoteFileListComparisons();
  EXPECT_EQ(InitDatabase(config, 0), keptCount);
  const std::size_t comparisons = NoteFileListComparisons() - before;
  EXPECT_EQ(ReadFile(config),
            "[Path]\nNotes=" + notes + "\n[Annotation Files]\nNotesToView=" + kept + "\n");
  return comparisons;
}

TEST(InitDatabaseCostTest, DroppingVanishedNamesCostsInProportionToTheList) {
  constexpr std::size_t kNames = 400;
  const std::size_t small = ComparisonsToDropVanishedNames(kNames);
  const std::size_t large = ComparisonsToDropVanishedNames(8 * kNames);
  EXPECT_GT(small, 0u) << "the rewrite's comparisons are counted";
  // A little room above 8 times for what does not grow with the list.
  EXPECT_LE(large, 8 * small + 64)
      << small << " comparisons for " << kNames << " names, " << large << " for " << 8 * kNames;
}

}  // namespace
}  // namespace vellix
