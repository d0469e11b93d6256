// Two processes on one note file at once: one saves and deletes notes on long passages while the
// other reads and searches. The reader never sees half a save or half a delete: a note it sees
// has all its range entries, a listing holds every note that was there throughout the call and
// none that was gone throughout, and a note's text is whole. The file stays sound.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "figure_file.h"
#include "indexlib/note_file_contents.h"
#include "range_entry_model.h"
#include "support/child_process.h"

namespace vellix {
namespace {

constexpr int kNotes = 300;  // the writer saves this many notes, each once
constexpr int kAlive = 6;    // and deletes each this many saves later
// The writer makes this many calls for each four of the reader (one of each kind).
constexpr std::uint64_t kCallsPerTurn = 8;

// Note j: from Genesis 1:1 to a verse of Genesis 2 to 50, a different one for each j, so that
// every note covers Genesis 1:1, most cover whole chapters, and no key repeats. (A note across
// books would be listed under a text cut at 20 characters, which may not tell it apart.)
Passage PassageOf(int j) {
  return PassageBetween(1, static_cast<std::uint16_t>(40 + (j * 53) % 1490));
}
std::string TextOf(int j) {
  return "note #" + std::to_string(j) + "# " + std::string((j * 997) % 6000, 'a' + j % 26);
}

// The writer's calls in order: save j, and from j = kAlive on, delete j - kAlive after it.
struct Op {
  bool save;
  int note;
};
std::vector<Op> Ops() {
  std::vector<Op> ops;
  for (int j = 0; j < kNotes; ++j) {
    ops.push_back({true, j});
    if (j >= kAlive) ops.push_back({false, j - kAlive});
  }
  return ops;
}

int RunWriter(const std::string& configPath, const ChildProcess::Channel& channel) {
  FakeHost host;
  INITDATABASE(configPath.c_str(), host.Window());
  if (OPENFILES(host.Window()) != 1) return 2;
  std::uint64_t done = 0;
  for (const Op& op : Ops()) {
    const std::string request = "ALP " + PassageOf(op.note).reference;
    const std::uint16_t result =
        op.save ? SAVENOTE(request.c_str(), TextOf(op.note).c_str()) : DELETENOTE(request.c_str());
    if (result != 1) return 3;
    if (!channel.Report(++done)) return 4;
    // Every few calls the writer waits for the reader's word, so that however the two are
    // scheduled the reader makes its calls all along the writer's.
    if (done % kCallsPerTurn == 0 && !channel.Await()) return 5;
  }
  CLOSEFILES(0);
  return 0;
}

// Lets a reader that meets the writer's lock try again at once, without the sleep of SQLite's
// own busy handler, so it reads the moment a commit ends: where a half of a call would show.
int RetryAtOnce(void*, int attempts) {
  std::this_thread::yield();
  return attempts < 1000000 ? 1 : 0;
}

// All three tables read by one statement, so in one read transaction: a snapshot between two of
// the writer's commits. "" on success, else what failed.
std::string ReadSnapshot(const std::string& path, NoteFileContents& contents) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::string failure;
  contents = NoteFileContents();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_busy_handler(db, RetryAtOnce, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "SELECT 0, key, 0, data FROM note_records UNION ALL "
                         "SELECT 1, key, ref, data FROM range_table UNION ALL "
                         "SELECT 2, key, ref, data FROM whole_chapter_table",
                         -1, &stmt, nullptr) != SQLITE_OK) {
    failure = sqlite3_errmsg(db);
  }
  int code = SQLITE_DONE;
  while (failure.empty() && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 3));
    const std::string data(bytes ? bytes : "", sqlite3_column_bytes(stmt, 3));
    const auto key = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 1));
    const auto ref = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 2));
    switch (sqlite3_column_int(stmt, 0)) {
      case 0:
        contents.notes[key] = data;
        break;
      case 1:
        contents.rangeTable[{static_cast<std::uint16_t>(key), ref}] = data;
        break;
      default:
        contents.wholeChapters[{static_cast<std::uint16_t>(key), ref}] = data;
        break;
    }
  }
  if (failure.empty() && code != SQLITE_DONE) failure = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return failure;
}

class SharedNoteFileTest : public NoteSetTestBase {
 protected:
  // The writer's reports read so far: the number of its calls that have returned.
  std::uint64_t Finished(ChildProcess& writer) {
    while (const auto report = writer.NextReport(std::chrono::milliseconds(0))) finished = *report;
    return finished;
  }

  std::uint64_t finished = 0;
};

TEST_F(SharedNoteFileTest, AReaderBesideAWriterNeverSeesHalfACall) {
  Create("alpha");
  folder.WriteConfig("alpha");
  const std::string path = folder.NotePath("alpha");
  const std::vector<Op> ops = Ops();
  // Per note: the call that saves it and the one that deletes it (ops.size() for none).
  std::vector<std::size_t> saved(kNotes), deleted(kNotes, ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) (ops[i].save ? saved : deleted)[ops[i].note] = i;
  std::map<std::uint32_t, PlannedEntries> plans;
  std::map<std::string, int> noteOfListed;  // "ALP:<reference>*" of each note
  for (int j = 0; j < kNotes; ++j) {
    const Passage passage = PassageOf(j);
    plans[KeyOf(passage)] = PlannedEntriesOf(passage);
    char listed[21] = {};
    GET_RANGE_ABBREV(listed, 20, passage.reference.c_str());
    noteOfListed["ALP:" + std::string(listed) + "*"] = j;
  }
  ASSERT_EQ(noteOfListed.size(), static_cast<std::size_t>(kNotes)) << "every note is told apart";

  ChildProcess writer([&](const ChildProcess::Channel& channel) {
    return RunWriter(folder.ConfigPath(), channel);
  });
  ASSERT_TRUE(writer.started());
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  // Whether note j was there for the whole of a call that began after `before` calls of the
  // writer had returned and ended before `after` had: saved by one of the first `before`, and its
  // delete not yet begun (the writer begins a call only after reporting the one before it).
  const auto surelyThere = [&](int j, std::uint64_t before, std::uint64_t after) {
    return saved[j] < before && deleted[j] > after;
  };
  const auto surelyGone = [&](int j, std::uint64_t before, std::uint64_t after) {
    return deleted[j] < before || saved[j] > after;
  };

  std::mt19937 random(99);
  int listings = 0, readings = 0, searches = 0, snapshots = 0, halfSeen = 0;
  for (int round = 0; Finished(writer) < ops.size() && round < 100000; ++round) {
    if (round % 4 == 0) writer.Tell(0);
    const std::uint64_t before = Finished(writer);
    // Mostly a note saved lately, which may still be there, sometimes one long gone.
    const int newest = static_cast<int>(before / 2);
    const int j = std::clamp(newest - std::uniform_int_distribution<int>(-1, kAlive + 2)(random), 0,
                             kNotes - 1);
    const std::string request = "ALP " + PassageOf(j).reference;
    switch (round % 4) {
      case 0: {
        // Genesis 1:1 lies in every note's first chapter: one listing shows them all.
        const std::string list = NoteList(1, 1, 1);
        const std::uint64_t after = Finished(writer);
        std::set<int> listed;
        for (std::size_t at = 0, end; (end = list.find('*', at)) != std::string::npos;
             at = end + 1) {
          const auto found = noteOfListed.find(list.substr(at, end + 1 - at));
          ASSERT_NE(found, noteOfListed.end()) << list.substr(at, end + 1 - at);
          listed.insert(found->second);
        }
        for (int n = 0; n < kNotes; ++n) {
          if (surelyThere(n, before, after)) {
            EXPECT_EQ(listed.count(n), 1u) << "note " << n;
          }
          if (surelyGone(n, before, after)) {
            EXPECT_EQ(listed.count(n), 0u) << "note " << n;
          }
        }
        ++listings;
        break;
      }
      case 1: {
        // A note read whole; while it is surely still there, a verse of its last chapter and
        // one of a chapter between carry it too.
        const std::string text = NoteText(request);
        std::uint64_t after = Finished(writer);
        if (text == "<no block>") {
          EXPECT_FALSE(surelyThere(j, before, after)) << "note " << j;
          break;
        }
        EXPECT_EQ(text, TextOf(j)) << "note " << j;
        const Passage passage = PassageOf(j);
        const std::string last = NoteList(passage.lastBook, passage.lastChapter, 1);
        // Every note begins in Genesis 1, so Genesis 2 lies between its chapters when it has any
        // whole chapters.
        const bool wholeChapters = !plans[KeyOf(passage)].wholeChapters.empty();
        const std::string between = wholeChapters ? NoteList(1, 2, 1) : "";
        after = Finished(writer);
        if (deleted[j] > after) {
          char listed[21] = {};
          GET_RANGE_ABBREV(listed, 20, passage.reference.c_str());
          const std::string entry = "ALP:" + std::string(listed) + "*";
          const bool seen = last.find(entry) != std::string::npos &&
                            (!wholeChapters || between.find(entry) != std::string::npos);
          EXPECT_TRUE(seen) << "note " << j << ": " << last << " / " << between;
          if (!seen) ++halfSeen;
        }
        ++readings;
        break;
      }
      case 2: {
        // Its marker is found in the note, at its place, while the note is surely there.
        std::string noteRef = "ALP";
        noteRef.resize(32, '\0');
        const std::int16_t at =
            FINDTEXT(("#" + std::to_string(j) + "#").c_str(), noteRef.data(), 3, 1);
        const std::uint64_t after = Finished(writer);
        if (surelyThere(j, before, after)) {
          EXPECT_EQ(at, 5) << "note " << j;
        }
        if (surelyGone(j, before, after)) {
          EXPECT_EQ(at, -1) << "note " << j;
        }
        ++searches;
        break;
      }
      default: {
        NoteFileContents snapshot;
        ASSERT_EQ(ReadSnapshot(path, snapshot), "");
        for (const std::string& fault : RangeTableFaults(snapshot, plans)) ADD_FAILURE() << fault;
        for (const auto& [key, data] : snapshot.notes) {
          if (key == 0) continue;
          const auto plan = plans.find(key);
          ASSERT_NE(plan, plans.end());
        }
        ++snapshots;
        break;
      }
    }
    if (HasFailure()) break;
  }
  // A reader that stopped early leaves the writer waiting for its word.
  if (Finished(writer) < ops.size()) writer.Kill();
  EXPECT_EQ(writer.Wait(), 0) << "every call of the writer succeeded";
  EXPECT_EQ(boxes.boxes.size(), 0u);
  ASSERT_EQ(CLOSEFILES(0), 1);
  NoteFileContents contents;
  std::string integrity;
  ASSERT_EQ(ReadContents(path, contents, &integrity), "");
  EXPECT_EQ(integrity, "ok");
  EXPECT_TRUE(RangeTableFaults(contents, plans).empty());
  EXPECT_EQ(contents.notes.size(), static_cast<std::size_t>(kAlive) + 1);
  EXPECT_GE(listings, static_cast<int>(ops.size() / kCallsPerTurn)) << "the reader ran all along";

  FigureFile figures("shared_note_file");
  figures.Set("writer_calls", static_cast<std::int64_t>(ops.size()));
  figures.Set("reader_listings", listings);
  figures.Set("reader_note_reads", readings);
  figures.Set("reader_searches", searches);
  figures.Set("snapshots_checked", snapshots);
  figures.Set("half_calls_seen", halfSeen);
}

// Two long-lived hosts on one note set, each keeping its files open: a note the other one saved
// meanwhile takes nothing of this one's next save, and a listing shows the notes in the order
// they were saved, whoever saved them.
TEST_F(SharedNoteFileTest, TwoOpenHostsSaveInTurnAndListInSaveOrder) {
  Create("alpha");
  folder.WriteConfig("alpha");
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  const char* const otherSaves[] = {"ALP Gen 1:1-5", "ALP Gen 1:2-6"};
  ChildProcess other([&](const ChildProcess::Channel& channel) {
    FakeHost itsHost;
    INITDATABASE(folder.ConfigPath().c_str(), itsHost.Window());
    if (OPENFILES(itsHost.Window()) != 1) return 1;
    for (const char* request : otherSaves) {
      if (!channel.Await()) return 2;
      if (SAVENOTE(request, "the other host's note") != 1) return 3;
      channel.Report(1);
    }
    CLOSEFILES(0);
    return 0;
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(SAVENOTE("ALP Gen 1:2", "first"), 1);
  for (const char* request : {"ALP Gen 1:1-3", "ALP Gen 1:2-4"}) {
    other.Tell(0);
    ASSERT_EQ(other.NextReport(std::chrono::seconds(10)), 1u);
    EXPECT_EQ(SAVENOTE(request, "this host's note"), 1) << request;
  }
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(NoteList(1, 1, 2),
            "ALP:Genesis 1:2*ALP:Genesis 1:1-5*ALP:Genesis 1:1-3*ALP:Genesis 1:2-6*"
            "ALP:Genesis 1:2-4*");
  EXPECT_EQ(boxes.boxes.size(), 0u);
}

}  // namespace
}  // namespace vellix
