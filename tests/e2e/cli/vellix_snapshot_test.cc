// vellix backup, backups, restore-set, rename and delete-set, and the daily snapshot, as a user
// runs them in a fresh home; vellix's clock is set by VELLIX_TEST_NOW.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_case.h"
#include "command_runner.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

// A line counts once its line end is found: "ab\nc\n" gives "ab" and "c", an empty text gives no
// lines, and characters after the last line end are dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

class VellixSnapshotTest : public ::testing::Test {
 protected:
  // This run does not set the clock and must leave no snapshot behind, since the tests below
  // compare the full list of snapshots.
  void SetUp() override { ASSERT_EQ(home_.Run({"sets"}).status, kSuccess); }

  // A run at the time given ("2026-12-31T19:45:00Z"); the command must succeed.
  CommandResult RunAt(const std::string& now, const std::vector<std::string>& args) const {
    // The clock is set for this one run. The result is returned even when the status is wrong, so
    // a caller can still check the output.
    RunOptions options;
    options.environment = {"VELLIX_TEST_NOW=" + now};
    CommandResult result = home_.Run(args, options);
    EXPECT_EQ(result.status, kSuccess) << args[0] << ": " << result.err;
    return result;
  }
  // Reads through the code MYN, not the set's name, so it keeps working after a rename. The text
  // comes back with its line end.
  std::string Note(const std::string& ref) const { return home_.Run({"show", "MYN", ref}).out; }
  // The snapshot a report names after "kept in ", up to its ':'.
  static std::string NamedSnapshot(const std::string& report) {
    // The 8 is the length of "kept in ", which the report must contain. The first ':' after it
    // ends the name, because snapshot names write the time without colons, as in 194500Z.
    const std::size_t at = report.find("kept in ") + 8;
    return report.substr(at, report.find(':', at) - at);
  }
  std::vector<std::string> Snapshots() const {
    std::vector<std::string> names;
    // The name is the part of each line before the first space; the order of the listing, newest
    // first, is kept.
    for (const std::string& line : SplitLines(home_.Run({"backups"}).out)) {
      names.push_back(line.substr(0, line.find(' ')));
    }
    return names;
  }

  VellixTestHome home_;
};

// The note goes from "first" to "second", back to "first" by the restore and to "second" again by
// restoring the snapshot which that restore took.
TEST_F(VellixSnapshotTest, ABackupIsListedAndARestoreOfItIsUndone) {
  RunAt("2026-12-31T19:40:00Z", {"add", "MYN", "Gen 1:1", "first"});
  const std::string snapshots = home_.NotesFolder() + "/snapshots";
  EXPECT_EQ(RunAt("2026-12-31T19:45:00Z", {"backup"}).out,
            "Took a snapshot of MyNotes in " + snapshots + "/2026-12-31T194500Z.\n");
  // The mask drops bits beyond the permissions; what remains must be read and write for the owner
  // alone.
  EXPECT_EQ(std::filesystem::status(snapshots + "/2026-12-31T194500Z/MyNotes").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  RunAt("2026-12-31T19:46:00Z", {"add", "--replace", "MYN", "Gen 1:1", "second"});
  const std::vector<std::string> lines = SplitLines(RunAt("2026-12-31T19:46:00Z", {"backups"}).out);
  // Two snapshots and no more: the add at 19:40 took the daily one, and the replace at 19:46 on
  // the same day took none. ASSERT guards the indexing below.
  ASSERT_EQ(lines.size(), 2u);
  // The 37 characters are the whole expected prefix: 18 for the name, then "backup", the set's
  // name, the spaces and the bracket. The daily line has a longer name and a shorter kind, which
  // makes 42. What follows the bracket is left open.
  EXPECT_EQ(lines[0].substr(0, 37), "2026-12-31T194500Z  backup  MyNotes (");
  EXPECT_EQ(lines[1].substr(0, 42), "2026-12-31T194000Z-daily  daily  MyNotes (")
      << "taken before the first add";

  const std::string restored =
      RunAt("2026-12-31T19:47:00Z", {"restore-set", "MyNotes", "2026-12-31T194500Z"}).out;
  EXPECT_EQ(Note("Gen 1:1"), "first\n");
  EXPECT_NE(restored.find("What it held before is in the snapshot "
                          "2026-12-31T194700Z-before-restore: vellix restore-set MyNotes "
                          "2026-12-31T194700Z-before-restore undoes this."),
            std::string::npos)
      << restored;
  RunAt("2026-12-31T19:48:00Z", {"restore-set", "MyNotes", "2026-12-31T194700Z-before-restore"});
  EXPECT_EQ(Note("Gen 1:1"), "second\n") << "the restore is undone";

  const CommandResult none = home_.Run({"restore-set", "MyNotes", "2020-01-01T000000Z"});
  EXPECT_EQ(none.status, kNothingFound);
  EXPECT_NE(none.err.find("vellix backups lists the snapshots"), std::string::npos) << none.err;
}

TEST_F(VellixSnapshotTest, ADeletedSetComesBackFromItsSnapshot) {
  const std::string now = "2026-12-31T19:45:00Z";
  RunAt(now, {"add", "MYN", "Ps 23", "The Lord is my shepherd"});
  const std::string deleted = RunAt(now, {"delete-set", "MyNotes"}).out;
  EXPECT_FALSE(std::filesystem::exists(home_.NotesFolder() + "/MyNotes"));
  EXPECT_EQ(home_.Run({"sets"}).status, kNothingFound);
  // The name is taken from the report, as a user would take it, and the restore below must work
  // with exactly that name.
  const std::string snapshot = NamedSnapshot(deleted);
  EXPECT_NE(deleted.find("vellix restore-set MyNotes " + snapshot + " brings it back."),
            std::string::npos)
      << deleted;
  RunAt(now, {"restore-set", "MyNotes", snapshot});
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  MyNotes\n");
  EXPECT_EQ(Note("Ps 23"), "The Lord is my shepherd\n");
  EXPECT_EQ(home_.Run({"delete-set", "Other"}).status, kNothingFound);
}

TEST_F(VellixSnapshotTest, ARenamedSetKeepsItsCodeAndNotes) {
  const std::string now = "2026-12-31T19:45:00Z";
  RunAt(now, {"add", "MYN", "Jn 3:16", "loved"});
  RunAt(now, {"create", "Sermons"});
  EXPECT_EQ(RunAt(now, {"rename", "MyNotes", "Journal"}).out,
            "Renamed the note set MyNotes to Journal; its code stays as it was.\n");
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  Journal\nSER  yours  Sermons\n");
  EXPECT_EQ(Note("Jn 3:16"), "loved\n");
  // The refused rename must leave Journal in place, which the last check of this test confirms.
  EXPECT_EQ(home_.Run({"rename", "Journal", "Sermons"}).status, kFailure) << "the name is taken";
  EXPECT_EQ(home_.Run({"rename", "MyNotes", "Other"}).status, kNothingFound);
  EXPECT_TRUE(std::filesystem::exists(home_.NotesFolder() + "/Journal"));
}

// One change a day from 2026-11-01 to 2026-12-10: the daily snapshot is taken once a day, and
// of them the newest of each of the last 7 days stays and the newest of each of the 4 weeks
// (Monday to Sunday) before them.
TEST_F(VellixSnapshotTest, TheDailySnapshotIsTakenOnceADayAndTheOldOnesThinnedOut) {
  RunAt("2026-11-01T08:00:00Z", {"add", "MYN", "Gen 1:1", "day 0"});
  RunAt("2026-11-01T21:00:00Z", {"add", "--replace", "MYN", "Gen 1:1", "day 0 again"});
  EXPECT_EQ(Snapshots(), std::vector<std::string>{"2026-11-01T080000Z-daily"})
      << "one snapshot a day";
  RunAt("2026-11-01T22:00:00Z", {"notes", "Gen 1"});
  EXPECT_EQ(Snapshots().size(), 1u) << "a command that changes nothing takes none";
  // Days 2 to 30 fall in November and 31 to 40 become December 1 to 10, so day 40 is 2026-12-10.
  for (int day = 2; day <= 40; ++day) {
    char now[32];
    std::snprintf(now, sizeof now, "2026-%02d-%02dT08:00:00Z", day <= 30 ? 11 : 12,
                  day <= 30 ? day : day - 30);
    RunAt(now, {"add", "--replace", "MYN", "Gen 1:1", "day " + std::to_string(day)});
  }
  // December 10 is a Thursday. The last 7 days are December 4 to 10. The week from November 30 to
  // December 6 reaches into them, so the 4 weeks before are those that end on the Sundays November
  // 29, 22, 15 and 8. November 1 belongs to a fifth week and is gone.
  EXPECT_EQ(Snapshots(),
            (std::vector<std::string>{
                "2026-12-10T080000Z-daily", "2026-12-09T080000Z-daily", "2026-12-08T080000Z-daily",
                "2026-12-07T080000Z-daily", "2026-12-06T080000Z-daily", "2026-12-05T080000Z-daily",
                "2026-12-04T080000Z-daily", "2026-11-29T080000Z-daily", "2026-11-22T080000Z-daily",
                "2026-11-15T080000Z-daily", "2026-11-08T080000Z-daily"}));
  // The snapshot of a day holds the set as it was before that day's first change.
  RunAt("2026-12-10T09:00:00Z", {"restore-set", "MyNotes", "2026-12-10T080000Z-daily"});
  // December 10 is day 40, and its snapshot was taken before that day's change, so it holds the
  // text of day 39.
  EXPECT_EQ(Note("Gen 1:1"), "day 39\n");

  // Fewer kept, set in the configuration; none taken with both 0.
  WriteFile(home_.ConfigFile(),
            ReadFile(home_.ConfigFile()) + "\n[Snapshots]\nDaily=1\nWeekly=0\n");
  // The new limits show after a change on a new day, which takes its own snapshot and thins out
  // the older ones.
  RunAt("2026-12-11T08:00:00Z", {"add", "MYN", "Gen 1:2", "new"});
  std::vector<std::string> left;
  for (const std::string& name : Snapshots()) {
    // The restore above took a snapshot of its own kind, so just the names that end in "-daily"
    // are compared.
    if (name.ends_with("-daily")) left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{"2026-12-11T080000Z-daily"});
}

// vellix backup again and again while another vellix imports batches of five notes, each batch
// one transaction with one text: every snapshot, restored, holds one batch whole.
TEST_F(VellixSnapshotTest, BackupsBesideAnotherVellixThatSavesHoldOneWholeBatch) {
  std::atomic<bool> done = false;
  // The lambda uses done and home_ by reference, so the thread must be joined before the test
  // returns. For the same reason no ASSERT stands between here and the join: returning with a
  // joinable thread would end the whole program.
  std::thread writer([&] {
    for (int batch = 1; batch <= 30; ++batch) {
      std::string lines;
      for (int verse = 1; verse <= 5; ++verse) {
        // The five notes of a batch share one text, such as "batch 7", so a snapshot taken in the
        // middle of a save would show two different texts or fewer than five notes.
        lines += R"({"code":"MYN","ref":"Rev 1:)" + std::to_string(verse) + R"(","text":"batch )" +
                 std::to_string(batch) + "\"}\n";
      }
      EXPECT_EQ(home_.RunWithInput({"import", "-"}, lines).status, kSuccess);
    }
    done = true;
  });
  std::vector<std::string> folders;
  // Each backup goes to a folder of its own, and the limit of 40 bounds the work if the writer is
  // slow.
  while (!done && folders.size() < 40) {
    folders.push_back(home_.File("copy" + std::to_string(folders.size())));
    EXPECT_EQ(home_.Run({"backup", folders.back()}).status, kSuccess);
  }
  writer.join();
  // With fewer than two backups the two processes would hardly have met, and the checks below
  // would prove little.
  ASSERT_GE(folders.size(), 2u);
  std::set<std::string> batches;
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    // A backup made before the set's file existed has nothing to restore.
    if (!std::filesystem::exists(folder + "/MyNotes")) continue;
    ASSERT_EQ(home_.Run({"restore-set", "MyNotes", folder}).status, kSuccess);
    const std::string exported = home_.Run({"export", "--code", "MYN"}).out;
    std::set<std::string> texts;
    std::size_t notes = 0;
    // Counts the notes by their text fields and collects the different texts. The 8 steps over the
    // key and the opening quote; the next quote ends the text, since "batch 7" contains none.
    for (std::size_t at = 0; (at = exported.find("\"text\":\"", at)) != std::string::npos;
         ++notes) {
      at += 8;
      texts.insert(exported.substr(at, exported.find('"', at) - at));
    }
    // No notes means the backup came before the first batch. Otherwise there must be five with one
    // text; five notes with "batch 3" and "batch 4" among them would be a torn copy.
    EXPECT_TRUE(notes == 0 || (notes == 5 && texts.size() == 1)) << exported;
    if (!texts.empty()) batches.insert(*texts.begin());
  }
  // Without this the test would pass even if all the snapshots were empty.
  EXPECT_FALSE(batches.empty());
}

}  // namespace
}  // namespace vellix::cli::testing
