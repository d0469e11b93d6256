// The machine loses power at each sync of a save, a delete, a summary save and a note file's
// create, in turn; every write not yet synced is lost (or, in a second mode, the last one is torn).
// Also a snapshot and a restore. After the "reboot" the note file opens, passes PRAGMA
// integrity_check, holds exactly what it held before the call or after it, its range tables agree
// with its notes, and so does its word index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "figure_file.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"
#include "range_entry_model.h"
#include "support/power_loss_vfs.h"
#include "word_index_check.h"

namespace vellix {
namespace {

using Mode = PowerLossVfs::Mode;

// The notes the file holds before each call, and the passages the calls save: a verse, a passage
// across chapters, a long one into Exodus with many whole chapters, and one far from the others.
struct Passages {
  Passage verse = PassageBetween(1, 1);
  Passage across = PassageBetween(29, 58);
  Passage longOne = PassageBetween(29, 1400);
  Passage other = PassageBetween(30000, 30100);
};
const Passages& ThePassages() {
  static const Passages passages;
  return passages;
}

struct Call {
  const char* what;
  std::function<void()> run;
};

class PowerLossTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ALP"});
    Save("ALP", ThePassages().verse.reference, "the first verse");
    Save("ALP", ThePassages().across.reference, std::string(5000, 'a'));
    Save("ALP", ThePassages().other.reference, "far away");
    ASSERT_EQ(CLOSEFILES(0), 1);
    path = folder.NotePath("alp");
    before = ReadFile(path);
    for (const Passage& p :
         {ThePassages().verse, ThePassages().across, ThePassages().longOne, ThePassages().other})
      plans[KeyOf(p)] = PlannedEntriesOf(p);
  }

  // The file as it was before every call, with nothing beside it.
  void PutBackTheFile() {
    WriteFile(path, before);
    std::filesystem::remove(path + "-journal");
    std::filesystem::remove(folder.NotePath("beta"));
    std::filesystem::remove(folder.NotePath("beta") + "-journal");
  }
  void RunOnce(const Call& call) {
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    call.run();
    CLOSEFILES(0);
    boxes.Clear();
  }

  std::string path;
  std::string before;
  std::map<std::uint32_t, PlannedEntries> plans;
};

std::string Read(const std::string& path, NoteFileContents& contents) {
  std::string integrity;
  const std::string failure = ReadContents(path, contents, &integrity);
  return failure.empty() ? integrity : failure;
}

// Whether the file carries the application id of a note file, which the first transaction of a
// create writes with the tables: a file without it is refused by open.
bool HasNoteFileIdentity(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  bool identified = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    identified = sqlite3_column_int64(stmt, 0) == 1448627782;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return identified;
}

TEST_F(PowerLossTest, EverySyncOfEveryWritingCallLeavesTheStateBeforeOrAfterIt) {
  PowerLossVfs vfs;
  ASSERT_TRUE(vfs.ok());
  NoteFileContents atStart;
  ASSERT_EQ(Read(path, atStart), "ok");
  const std::vector<Call> calls = {
      {"save a note on a long passage",
       [] {
         SAVENOTE(("ALP " + ThePassages().longOne.reference).c_str(),
                  std::string(9000, 'l').c_str());
       }},
      {"save over a note",
       [] { SAVENOTE(("ALP " + ThePassages().verse.reference).c_str(), "replaced"); }},
      {"delete a note with range entries",
       [] { DELETENOTE(("ALP " + ThePassages().across.reference).c_str()); }},
      {"a conditional save over a note",
       [] {
         VxSaveNoteIf(("ALP " + ThePassages().verse.reference).c_str(), "the first verse",
                      "changed");
       }},
      {"a dated batch: a note made before its change on a long passage, one saved over",
       [] {
         const std::string longOne = "ALP " + ThePassages().longOne.reference;
         const std::string verse = "ALP " + ThePassages().verse.reference;
         const std::string text(9000, 'l');
         const VxDatedNoteToSave batch[] = {{longOne.c_str(), text.c_str(), 1500000000, 1600000000},
                                            {verse.c_str(), "replaced", 0, 1600000000}};
         VxSaveDatedNotes(batch, 2);
       }},
      {"save the summary",
       [] { SaveSummary("alp", "^^~ALP~" + std::string(3000, 's') + "@@<0<>0>"); }},
  };
  int tried = 0, foundBefore = 0, foundAfter = 0, damaged = 0;
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    PutBackTheFile();
    vfs.LoseAtSync(0, Mode::kDropUnsynced);
    RunOnce(call);
    const int syncs = vfs.Syncs();
    ASSERT_GT(syncs, 0);
    NoteFileContents after;
    ASSERT_EQ(Read(path, after), "ok");
    ASSERT_NE(after, atStart) << "the call changed the file";
    std::vector<std::string> vocabulary = {"replaced", "the", "first", "far", "aaaa", "llll"};
    for (const Mode mode : {Mode::kDropUnsynced, Mode::kTearLastSector}) {
      // The last point: the power goes right after the call returned, which it did only once
      // everything it wrote was synced.
      for (int n = 1; n <= syncs + 1; ++n) {
        SCOPED_TRACE("power lost at sync " + std::to_string(n) +
                     (mode == Mode::kTearLastSector ? ", last write torn" : ""));
        PutBackTheFile();
        vfs.LoseAtSync(n, mode);
        RunOnce(call);
        EXPECT_EQ(vfs.PowerLost(), n <= syncs);
        vfs.Reboot();
        ++tried;
        NoteFileContents found;
        const std::string integrity = Read(path, found);
        const bool sound = integrity == "ok" && (found == atStart || found == after) &&
                           RangeTableFaults(found, plans).empty();
        EXPECT_EQ(integrity, "ok");
        EXPECT_TRUE(found == atStart || found == after) << "neither the state before nor after";
        // The history entry of the change is kept with it, or neither is.
        EXPECT_EQ(found.history, found == after ? after.history : atStart.history);
        if (n > syncs) {
          EXPECT_TRUE(found == after) << "a call that returned is kept";
        }
        for (const std::string& fault : RangeTableFaults(found, plans)) ADD_FAILURE() << fault;
        for (const std::string& fault : HistoryFaults(found)) ADD_FAILURE() << fault;
        if (!sound) ++damaged;
        foundBefore += sound && found == atStart;
        foundAfter += sound && found == after;
        // The library opens the file again and reads it; its word index answers for exactly the
        // notes the file holds (the words of both states are asked for).
        ASSERT_EQ(OPENFILES(host.Window()), 1);
        EXPECT_EQ(NoteText("ALP " + ThePassages().other.reference), "far away");
        for (const std::string& fault : WordSearchFaults(found.notes, vocabulary)) {
          ADD_FAILURE() << fault;
        }
        CLOSEFILES(0);
        EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
        boxes.Clear();
      }
    }
  }

  // A note file's create commits its tables and its summary record in one transaction:
  // afterwards there is no file, or one that open refuses as no note file of ours (without the
  // identity of that transaction, and empty once SQLite has rolled back the journal beside it, so
  // removing it loses nothing), or the whole new file. A file with tables but no summary record
  // would open with no code: that fails the test.
  const Call create{"create a note file", [] {
                      std::string name = "beta";
                      CREATNOTEFILE(name.data());
                    }};
  PutBackTheFile();
  vfs.LoseAtSync(0, Mode::kDropUnsynced);
  RunOnce(create);
  const int syncs = vfs.Syncs();
  const std::string beta = folder.NotePath("beta");
  NoteFileContents made;
  ASSERT_EQ(Read(beta, made), "ok");
  int withoutSummary = 0;
  for (const Mode mode : {Mode::kDropUnsynced, Mode::kTearLastSector}) {
    for (int n = 1; n <= syncs + 1; ++n) {
      SCOPED_TRACE("create, power lost at sync " + std::to_string(n));
      PutBackTheFile();
      vfs.LoseAtSync(n, mode);
      RunOnce(create);
      vfs.Reboot();
      ++tried;
      if (!std::filesystem::exists(beta) || !HasNoteFileIdentity(beta)) {
        EXPECT_LE(n, syncs) << "a create that returned is kept";
        if (std::filesystem::exists(beta)) {
          EXPECT_EQ(std::filesystem::file_size(beta), 0u) << "a create's leftover holds nothing";
        }
        ++foundBefore;
        continue;
      }
      NoteFileContents found;
      const std::string integrity = Read(beta, found);
      EXPECT_EQ(integrity, "ok");
      const bool withoutItsSummary = found == NoteFileContents();
      EXPECT_FALSE(withoutItsSummary) << "a new note file without its summary record";
      if (!withoutItsSummary) {
        EXPECT_EQ(found, made) << "the file holds what the create wrote";
      }
      if (withoutItsSummary) {
        ++withoutSummary;
      } else if (integrity != "ok" || found != made) {
        ++damaged;
      } else {
        ++foundAfter;
      }
    }
  }

  FigureFile figures("power_loss");
  figures.Set("sync_points_tried", tried);
  figures.Set("states_before", foundBefore);
  figures.Set("states_after", foundAfter);
  figures.Set("damaged", damaged);
  figures.Set("created_without_summary", withoutSummary);
}

// Another program changed a note behind the library's back, so the word index is behind: the
// first open builds it again in one transaction. The power goes at each sync of that build; after
// the reboot the notes are as they were and the word search answers for exactly them, whether the
// build was kept or is made again.
TEST_F(PowerLossTest, APowerLossWhileTheWordIndexIsBuiltLeavesItNeverBehindTheNotes) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE note_records SET data = CAST('near changed' || char(0) AS BLOB)"
                           " WHERE data = CAST('far away' || char(0) AS BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  before = ReadFile(path);
  PowerLossVfs vfs;
  ASSERT_TRUE(vfs.ok());
  NoteFileContents atStart;
  ASSERT_EQ(Read(path, atStart), "ok");
  const Call open{"open the file", [] {}};
  PutBackTheFile();
  vfs.LoseAtSync(0, Mode::kDropUnsynced);
  RunOnce(open);
  const int syncs = vfs.Syncs();
  ASSERT_GT(syncs, 0) << "the first open builds the index";
  const std::vector<std::string> vocabulary = {"far", "away", "near", "changed"};
  for (const Mode mode : {Mode::kDropUnsynced, Mode::kTearLastSector}) {
    for (int n = 1; n <= syncs + 1; ++n) {
      SCOPED_TRACE("power lost at sync " + std::to_string(n));
      PutBackTheFile();
      vfs.LoseAtSync(n, mode);
      RunOnce(open);
      vfs.Reboot();
      NoteFileContents found;
      EXPECT_EQ(Read(path, found), "ok");
      EXPECT_EQ(found, atStart) << "building the index changes no note";
      ASSERT_EQ(OPENFILES(host.Window()), 1);
      for (const std::string& fault : WordSearchFaults(found.notes, vocabulary)) {
        ADD_FAILURE() << fault;
      }
      CLOSEFILES(0);
      EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.Texts());
      boxes.Clear();
    }
  }
}

// A snapshot only reads the note file and writes a file that gets its name once it is synced; a
// restore writes the note file in one journaled transaction. Losing the power at any sync of
// either leaves the note file before or after the restore (as it was, for a snapshot), and the
// snapshot whole or not there (a hidden partial file beside it at most, which has no snapshot's
// name).
TEST_F(PowerLossTest, ASnapshotOrARestoreLosingPowerAtAnySyncLeavesNoHalfFile) {
  const std::string snapshot = folder.NotePath("alp.snapshot");
  const std::string copy = folder.NotePath("alp.copy");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  Save("ALP", ThePassages().longOne.reference, "only in the snapshot");
  CLOSEFILES(0);
  ASSERT_EQ(VxSnapshotNoteFile("alp", snapshot.c_str()), VX_DONE);
  NoteFileContents inSnapshot, atStart;
  ASSERT_EQ(Read(snapshot, inSnapshot), "ok");
  PutBackTheFile();
  ASSERT_EQ(Read(path, atStart), "ok");
  ASSERT_NE(inSnapshot, atStart);
  const auto removeCopies = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder.NotesDir())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".alp.copy.partial-")) std::filesystem::remove(entry.path());
    }
    std::filesystem::remove(copy);
  };

  PowerLossVfs vfs;
  ASSERT_TRUE(vfs.ok());
  int tried = 0, damaged = 0;
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "snapshot");
    const auto run = [&] {
      const std::uint16_t done = restore ? VxRestoreNoteFile("alp", snapshot.c_str())
                                         : VxSnapshotNoteFile("alp", copy.c_str());
      boxes.Clear();
      return done;
    };
    PutBackTheFile();
    removeCopies();
    vfs.LoseAtSync(0, Mode::kDropUnsynced);
    ASSERT_EQ(run(), VX_DONE);
    const int syncs = vfs.Syncs();
    ASSERT_GT(syncs, 0);
    for (const Mode mode : {Mode::kDropUnsynced, Mode::kTearLastSector}) {
      for (int n = 1; n <= syncs + 1; ++n) {
        SCOPED_TRACE("power lost at sync " + std::to_string(n));
        PutBackTheFile();
        removeCopies();
        vfs.LoseAtSync(n, mode);
        const std::uint16_t done = run();
        vfs.Reboot();
        ++tried;
        bool sound = true;
        const auto check = [&sound](bool holds, const char* what) {
          if (!holds) ADD_FAILURE() << what;
          sound = sound && holds;
        };
        NoteFileContents found, kept;
        check(Read(path, found) == "ok", "the note file is sound");
        if (restore) {
          check(found == atStart || found == inSnapshot, "the state before or after a restore");
          check(done != VX_DONE || found == inSnapshot, "a restore that returned is kept");
        } else {
          check(found == atStart, "a snapshot changes nothing of its note file");
          if (done == VX_DONE || std::filesystem::exists(copy)) {
            NoteFileContents copied;
            check(Read(copy, copied) == "ok" && copied == atStart,
                  "a snapshot is whole or not there");
          }
        }
        check(Read(snapshot, kept) == "ok" && kept == inSnapshot,
              "a restore only reads its snapshot");
        damaged += !sound;
        removeCopies();
      }
    }
  }
  FigureFile figures("power_loss_snapshot");
  figures.Set("sync_points_tried", tried);
  figures.Set("damaged", damaged);
}

}  // namespace
}  // namespace vellix
