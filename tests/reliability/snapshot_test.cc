// Snapshots of a note file: taken while another process saves, each one opens, passes PRAGMA
// integrity_check and holds one committed state (every note of one batch of the writer from the
// same batch); a restore while that process goes on saving puts the snapshot's notes back; and
// every refused snapshot or restore says why and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "figure_file.h"
#include "indexlib/note_file_contents.h"
#include "indexlib/note_file_copy.h"
#include "support/child_process.h"

namespace vellix {
namespace {

// The filler notes make the file many snapshot steps long; the writer rewrites the batch notes.
constexpr int kFillerNotes = 160;
constexpr int kBatchNotes = 8;
constexpr int kSnapshots = 10;

std::string FillerRequest(int i) {
  return "ALP Gen " + std::to_string(i / 20 + 1) + ":" + std::to_string(i % 20 + 1);
}
std::string BatchRequest(int i) { return "ALP Rev 2:" + std::to_string(i + 1); }
std::string BatchText(std::uint64_t batch) { return "batch " + std::to_string(batch); }

// Saves the batch notes, all in one transaction, again and again, reporting each batch saved.
int RunWriter(const std::string& configPath, const ChildProcess::Channel& channel) {
  FakeHost host;
  INITDATABASE(configPath.c_str(), host.Window());
  if (OPENFILES(host.Window()) != 1) return 2;
  std::vector<std::string> requests, texts(kBatchNotes);
  for (int i = 0; i < kBatchNotes; ++i) requests.push_back(BatchRequest(i));
  for (std::uint64_t batch = 1;; ++batch) {
    std::vector<VxNoteToSave> notes;
    for (int i = 0; i < kBatchNotes; ++i) {
      texts[i] = BatchText(batch) + std::string(100 * i, 'b');
      notes.push_back({requests[i].c_str(), texts[i].c_str()});
    }
    if (VxSaveNotes(notes.data(), kBatchNotes) != kBatchNotes) return 3;
    if (!channel.Report(batch)) return 4;
  }
}

// The batch every batch note of the contents comes from; 0 when they disagree or one is missing.
std::uint64_t BatchOf(const NoteFileContents& contents, const std::vector<std::uint32_t>& keys) {
  std::set<std::string> batches;
  for (const std::uint32_t key : keys) {
    const auto note = contents.notes.find(key);
    if (note == contents.notes.end()) return 0;
    // The stored record ends in a zero byte.
    batches.insert(note->second.substr(0, note->second.find_first_of(std::string("b\0", 2), 6)));
  }
  if (batches.size() != 1) return 0;
  return std::stoull(batches.begin()->substr(6));
}

// The batch notes' texts, each before its padding, for a message.
std::vector<std::string> BatchTexts(const NoteFileContents& contents,
                                    const std::vector<std::uint32_t>& keys) {
  std::vector<std::string> texts;
  for (const std::uint32_t key : keys) {
    const auto note = contents.notes.find(key);
    texts.push_back(note == contents.notes.end() ? "<none>" : note->second.substr(0, 12));
  }
  return texts;
}

// The partial files of snapshots left in folder. (A journal may stay beside the note file: the
// killed writer's, which held nothing yet, so no reader rolls it back.)
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial-") != std::string::npos) found.push_back(name);
  }
  return found;
}

class SnapshotTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ALP"});
    std::vector<std::string> requests;
    const std::string filler(20000, 'f');
    std::vector<VxNoteToSave> notes;
    for (int i = 0; i < kFillerNotes; ++i) requests.push_back(FillerRequest(i));
    for (const std::string& request : requests) notes.push_back({request.c_str(), filler.c_str()});
    ASSERT_EQ(VxSaveNotes(notes.data(), kFillerNotes), static_cast<std::uint32_t>(kFillerNotes));
    for (int i = 0; i < kBatchNotes; ++i) Save("ALP", BatchRequest(i).substr(4), BatchText(0));
    path = folder.NotePath("alp");
  }
  std::string path;
};

TEST_F(SnapshotTest, SnapshotsTakenWhileAnotherProcessSavesHoldOneCommittedState) {
  NoteFileContents atStart;
  ASSERT_EQ(ReadContents(path, atStart), "");
  std::vector<std::uint32_t> batchKeys;
  for (const auto& [key, text] : atStart.notes)
    if (text.starts_with("batch")) batchKeys.push_back(key);
  ASSERT_EQ(batchKeys.size(), static_cast<std::size_t>(kBatchNotes));
  ASSERT_GT(std::filesystem::file_size(path), 2u * 4096 * kSnapshotStepPages)
      << "the copy takes several steps";

  const std::string configPath = folder.ConfigPath();
  ChildProcess writer(
      [&](const ChildProcess::Channel& channel) { return RunWriter(configPath, channel); });
  ASSERT_TRUE(writer.started());
  std::uint64_t saved = 0;
  const auto savedNow = [&] {
    while (const auto report = writer.NextReport(std::chrono::milliseconds(0))) saved = *report;
    return saved;
  };
  ASSERT_TRUE(writer.NextReport(std::chrono::seconds(10)).has_value()) << "the writer saves";

  std::set<std::uint64_t> batchesFound;
  const std::uint64_t savedBefore = savedNow();
  for (int i = 0; i < kSnapshots; ++i) {
    const std::string snapshot = folder.NotePath("alp.snapshot" + std::to_string(i));
    ASSERT_EQ(VxSnapshotNoteFile("alp", snapshot.c_str()), VX_DONE)
        << testing::PrintToString(boxes.Texts());
    NoteFileContents found;
    std::string integrity;
    ASSERT_EQ(ReadContents(snapshot, found, &integrity), "");
    EXPECT_EQ(integrity, "ok");
    const std::uint64_t batch = BatchOf(found, batchKeys);
    EXPECT_NE(batch, 0u) << "every batch note of one snapshot comes from the same batch: "
                         << testing::PrintToString(BatchTexts(found, batchKeys));
    batchesFound.insert(batch);
    for (const auto& [key, text] : atStart.notes) {
      if (!text.starts_with("batch")) {
        EXPECT_EQ(found.notes[key], text) << "a filler note is whole";
      }
    }
    EXPECT_EQ(found.notes.size(), atStart.notes.size());
    struct stat made;
    ASSERT_EQ(::stat(snapshot.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600u) << "a snapshot is private";
  }
  const std::uint64_t savedDuring = savedNow() - savedBefore;
  EXPECT_GT(savedDuring, 0u) << "the writer went on saving while the snapshots were taken";

  // A restore while the writer goes on: the note saved after the snapshot goes, the writer's
  // later batches come on top of the restored file, and the file stays sound.
  Save("ALP", "Rev 22:21", "after the snapshots");
  const std::string first = folder.NotePath("alp.snapshot0");
  ASSERT_EQ(VxRestoreNoteFile("alp", first.c_str()), VX_DONE)
      << testing::PrintToString(boxes.Texts());
  EXPECT_EQ(NoteText("ALP Rev 22:21"), "<no block>")
      << "the restored file has no note saved after it";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(writer.NextReport(std::chrono::seconds(10)).has_value()) << "the writer goes on";
  }
  writer.Kill();
  NoteFileContents after;
  std::string integrity;
  ASSERT_EQ(ReadContents(path, after, &integrity), "");
  EXPECT_EQ(integrity, "ok");
  EXPECT_NE(BatchOf(after, batchKeys), 0u);
  EXPECT_EQ(after.notes.size(), atStart.notes.size());
  EXPECT_TRUE(Leftovers(folder.NotesDir()).empty())
      << testing::PrintToString(Leftovers(folder.NotesDir()));
  EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());

  FigureFile figures("snapshots");
  figures.Set("snapshots_beside_a_writer", kSnapshots);
  figures.Set("writer_batches_during_them", static_cast<long>(savedDuring));
  figures.Set("distinct_states_copied", static_cast<long>(batchesFound.size()));
}

TEST_F(SnapshotTest, ARefusedSnapshotOrRestoreSaysWhyAndLeavesNothing) {
  WriteFile(folder.NotePath("taken"), "keep me");
  WriteFile(folder.NotePath("junk"), std::string(4096, 'j'));
  NoteFileContents atStart;
  ASSERT_EQ(ReadContents(path, atStart), "");
  struct Case {
    const char* what;
    bool restore;
    std::string fileName, snapshot, says;
  };
  const std::string fresh = folder.NotePath("fresh.snapshot");
  const std::vector<Case> cases = {
      {"a snapshot over a file", false, "alp", folder.NotePath("taken"),
       "something exists at that path"},
      {"a snapshot of a missing file", false, "nothing", fresh, "nothing"},
      {"a snapshot of no note file", false, "junk", fresh, "junk"},
      {"a name outside the folder", false, "../alp", fresh, "../alp"},
      {"no snapshot path", false, "alp", "", "needs a path"},
      {"a folder that is not there", false, "alp", folder.NotePath("none/alp"), "none"},
      {"a restore from no note file", true, "alp", folder.NotePath("junk"), "junk"},
      {"a restore from nothing", true, "alp", fresh, "fresh.snapshot"},
      {"a restore into no note file", true, "junk", folder.NotePath("taken"), "taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.Clear();
    const std::uint16_t result = c.restore
                                     ? VxRestoreNoteFile(c.fileName.c_str(), c.snapshot.c_str())
                                     : VxSnapshotNoteFile(c.fileName.c_str(), c.snapshot.c_str());
    EXPECT_EQ(result, VX_FAILED);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(c.says), std::string::npos) << boxes.boxes[0].text;
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(ReadFile(folder.NotePath("taken")), "keep me");
    EXPECT_EQ(ReadFile(folder.NotePath("junk")), std::string(4096, 'j'));
    EXPECT_TRUE(Leftovers(folder.NotesDir()).empty());
    NoteFileContents now;
    ASSERT_EQ(ReadContents(path, now), "");
    EXPECT_TRUE(now == atStart) << "the note file is as it was";
  }
}

// A process killed at any moment of a snapshot or of a restore: the snapshot is whole or not
// there, and the note file as it was or as the snapshot restored, once the journal a killed
// restore left is rolled back by the next reader.
TEST_F(SnapshotTest, ASnapshotOrARestoreKilledAtAnyMomentLeavesNoHalfFile) {
  constexpr int kKills = 30;
  const std::string kept = folder.NotePath("alp.kept");
  Save("ALP", "Rev 22:21", "only in the kept snapshot");
  ASSERT_EQ(VxSnapshotNoteFile("alp", kept.c_str()), VX_DONE);
  ASSERT_EQ(DELETENOTE("ALP Rev 22:21"), 1);
  const std::string original = folder.NotePath("alp.original");
  ASSERT_EQ(VxSnapshotNoteFile("alp", original.c_str()), VX_DONE);
  ASSERT_EQ(CLOSEFILES(0), 1);  // the children open what they use
  NoteFileContents inKept, atStart;
  ASSERT_EQ(ReadContents(kept, inKept), "");
  ASSERT_EQ(ReadContents(original, atStart), "");
  std::mt19937 random(2026);
  int whole = 0, none = 0, restored = 0, cutShort = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Each child starts from the file as it was, which the kept snapshot is not.
    ASSERT_EQ(VxRestoreNoteFile("alp", original.c_str()), VX_DONE);
    NoteFileContents before;
    ASSERT_EQ(ReadContents(path, before), "");
    ASSERT_TRUE(before == atStart);
    const std::string snapshot = folder.NotePath("alp.killed" + std::to_string(kill));
    {
      ChildProcess child([&](const ChildProcess::Channel& channel) {
        if (!channel.Report(1)) return 2;
        VxSnapshotNoteFile("alp", snapshot.c_str());
        VxRestoreNoteFile("alp", kept.c_str());
        return 0;
      });
      ASSERT_TRUE(child.NextReport(std::chrono::seconds(10)).has_value());
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 80000));
      child.Kill();
    }
    cutShort += std::filesystem::exists(path + "-journal");
    NoteFileContents found;
    std::string integrity;
    ASSERT_EQ(ReadContents(path, found, &integrity), "");
    EXPECT_EQ(integrity, "ok");
    EXPECT_TRUE(found == before || found == inKept) << "the note file as it was or as restored";
    restored += found == inKept;
    if (std::filesystem::exists(snapshot)) {
      NoteFileContents copied;
      std::string copyIntegrity;
      ASSERT_EQ(ReadContents(snapshot, copied, &copyIntegrity), "");
      EXPECT_EQ(copyIntegrity, "ok");
      EXPECT_TRUE(copied == before) << "a snapshot is whole";
      ++whole;
    } else {
      ++none;
    }
  }
  FigureFile figures("snapshot_kills");
  figures.Set("kills", kKills);
  figures.Set("snapshots_whole", whole);
  figures.Set("snapshots_not_there", none);
  figures.Set("restores_done", restored);
  figures.Set("restores_cut_short", cutShort);
}

}  // namespace
}  // namespace vellix
