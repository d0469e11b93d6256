// A host killed with SIGKILL at any moment of SAVENOTE, DELETENOTE or SAVESUMMARYINFO loses no
// call that finished, keeps all or nothing of the call it was in, and leaves range tables that
// agree with the notes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/notes/note_set_fixture.h"
#include "figure_file.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"
#include "range_entry_model.h"
#include "support/child_process.h"
#include "word_index_check.h"

namespace vellix {
namespace {

// Kills per run; each cycle starts a writer, lets it run a random few milliseconds and kills it.
constexpr int kKills = 200;
constexpr int kMaxKillDelayMicros = 8000;

// Single verses, ranges inside a chapter, across chapters and books, long ranges with many whole
// chapters, and passages that get no range entries (a whole chapter, whole books).
const std::vector<Passage>& Passages() {
  static const std::vector<Passage> passages = {
      {"Gen 1:1", 1, 1, 1, 1, 1, 1},
      {"Ps 119:105", 19, 119, 105, 19, 119, 105},
      {"Rev 22:21", 66, 22, 21, 66, 22, 21},
      {"Gen 1:1-5", 1, 1, 1, 1, 1, 5},
      {"Gen 1:29-3:2", 1, 1, 29, 1, 3, 2},
      {"Gen 1:1-2:25", 1, 1, 1, 1, 2, 25},
      {"Gen 1:29-50:1", 1, 1, 29, 1, 50, 1},
      {"Gen 49:1-Exod 2:3", 1, 49, 1, 2, 2, 3},
      {"Ps 118:1-120:7", 19, 118, 1, 19, 120, 7},
      {"Ps 1:2-150:6", 19, 1, 2, 19, 150, 6},
      {"Isa 40:1-66:24", 23, 40, 1, 23, 66, 24},
      {"Matt 1:18-28:20", 40, 1, 18, 40, 28, 20},
      {"Ps 119", 19, 119, 1, 19, 119, 176},
      {"Jude", 65, 1, 1, 65, 1, 25},
      {"Gen 1:1-Exod 40:38", 1, 1, 1, 2, 40, 38},
  };
  return passages;
}

// The plan of every passage's key; the summary record (key 0) has none.
const std::map<std::uint32_t, PlannedEntries>& Plans() {
  static const std::map<std::uint32_t, PlannedEntries> plans = [] {
    std::map<std::uint32_t, PlannedEntries> made;
    for (const Passage& p : Passages()) made[KeyOf(p)] = PlannedEntriesOf(p);
    return made;
  }();
  return plans;
}

const std::string& ReferenceOf(std::uint32_t key) {
  for (const Passage& p : Passages()) {
    if (KeyOf(p) == key) return p.reference;
  }
  static const std::string summary = "Summary";
  return summary;
}

// One call of the writer. Its text names the cycle and the call, so every stored text tells which
// call wrote it.
struct Op {
  enum Kind { kSave, kDelete, kSummary } kind = kSave;
  const Passage* passage = nullptr;
  std::string text;
};

// The calls of one cycle, the same in the writer and in the test that checks after it: drawn
// from a generator seeded with the cycle's number.
class OpStream {
 public:
  explicit OpStream(int cycle) : cycle(cycle), random(static_cast<unsigned>(cycle) * 7919u + 1) {}

  Op Next(std::uint64_t k) {
    Op op;
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const auto& passages = Passages();
    op.passage =
        &passages[std::uniform_int_distribution<std::size_t>(0, passages.size() - 1)(random)];
    const std::string tag = "c" + std::to_string(cycle) + "k" + std::to_string(k);
    if (roll < 55) {
      // Up to three pages of text, so a kill can fall between the pages of one record.
      constexpr std::size_t kLengths[] = {0, 100, 3000, 9000};
      const std::size_t length = kLengths[std::uniform_int_distribution<int>(0, 3)(random)];
      op.kind = Op::kSave;
      op.text = tag + " " + std::string(length, static_cast<char>('a' + k % 26));
    } else if (roll < 85) {
      op.kind = Op::kDelete;
    } else {
      op.kind = Op::kSummary;
      op.text = "^^~ALP~" + tag + "@@<0<>0>";
    }
    return op;
  }

 private:
  int cycle;
  std::mt19937 random;
};

// The writer's reports: ready once its files are open, then (call << 1 | result) per call.
constexpr std::uint64_t kReady = ~std::uint64_t{0};

int CountBox(void* user, VxWindow, const char*, const char*, unsigned) {
  ++*static_cast<int*>(user);
  return IDOK;
}

// The writer, in the child: opens the list as a host does and makes its cycle's calls without
// end, reporting each one when it has returned.
int RunWriter(const std::string& configPath, int cycle, const ChildProcess::Channel& channel) {
  FakeHost host;
  int boxesShown = 0;
  VxSetMessageBoxHandler(CountBox, &boxesShown);
  INITDATABASE(configPath.c_str(), host.Window());
  if (OPENFILES(host.Window()) != 1 || boxesShown != 0) return 2;
  if (!channel.Report(kReady)) return 3;
  OpStream ops(cycle);
  for (std::uint64_t k = 0;; ++k) {
    const Op op = ops.Next(k);
    const std::string request = "ALP " + op.passage->reference;
    std::uint16_t result = 1;
    switch (op.kind) {
      case Op::kSave:
        result = SAVENOTE(request.c_str(), op.text.c_str());
        break;
      case Op::kDelete:
        result = DELETENOTE(request.c_str());
        break;
      case Op::kSummary:
        SaveSummary("alpha", op.text);
        break;
    }
    if (boxesShown != 0) result = 0;
    if (!channel.Report(k << 1 | result)) return 4;
  }
}

// What the file must hold: every note by key, the summary under key 0; the stored text carries
// its terminating zero.
using NoteModel = std::map<std::uint32_t, std::string>;

// The model after op, and the result the call must give on the model before it.
std::uint16_t Apply(const Op& op, NoteModel& model) {
  const std::uint32_t key = KeyOf(*op.passage);
  switch (op.kind) {
    case Op::kSave:
      model[key] = op.text + '\0';
      return 1;
    case Op::kDelete:
      return model.erase(key) == 1 ? 1 : 0;
    case Op::kSummary:
      model[0] = op.text + '\0';
      return 1;
  }
  return 0;
}

class NoteCrashSafetyTest : public NoteSetTestBase {};

TEST_F(NoteCrashSafetyTest, AKilledHostLosesNoFinishedCallAndNoHalfOfOne) {
  Create("alpha");
  folder.WriteConfig("alpha");
  NoteModel model = {{0, "^^~ALP~@@<0<>0>" + std::string(1, '\0')}};
  const std::string path = folder.NotePath("alpha");
  std::mt19937 random(2024);
  int killedInsideACall = 0, inFlightWhole = 0, inFlightNone = 0, callsFinished = 0;
  int kills = 0;
  for (int cycle = 0; cycle < kKills; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    // No note file is open in this process while the writer is forked.
    ASSERT_EQ(CLOSEFILES(0), 1);
    ChildProcess child([&](const ChildProcess::Channel& channel) {
      return RunWriter(folder.ConfigPath(), cycle, channel);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextReport(std::chrono::seconds(10)), std::optional<std::uint64_t>(kReady))
        << "the writer opens its files";
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, kMaxKillDelayMicros)(random)));
    child.Kill();
    ++kills;
    struct stat journal;
    if (::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0) {
      ++killedInsideACall;
    }

    // Every reported call happened, with the result it must have.
    OpStream ops(cycle);
    std::uint64_t next = 0;
    while (const auto report = child.NextReport(std::chrono::milliseconds(0))) {
      const std::uint64_t k = *report >> 1;
      ASSERT_EQ(k, next) << "reports come in order";
      EXPECT_EQ(Apply(ops.Next(k), model), *report & 1) << "call " << k;
      ++next;
      ++callsFinished;
    }
    NoteModel withInFlight = model;
    Apply(ops.Next(next), withInFlight);

    // The files open, as the host opens them, without a box.
    ASSERT_EQ(OPENFILES(host.Window()), 1);
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.Texts().front();
    NoteFileContents contents;
    std::string integrity;
    ASSERT_EQ(ReadContents(path, contents, &integrity), "");
    EXPECT_EQ(integrity, "ok");
    if (contents.notes == model) {
      ++inFlightNone;
    } else if (contents.notes == withInFlight) {
      ++inFlightWhole;
      model = withInFlight;
    } else {
      ADD_FAILURE() << "the file holds neither the finished calls nor them and the call in flight";
      return;
    }
    for (const std::string& fault : RangeTableFaults(contents, Plans())) ADD_FAILURE() << fault;
    for (const std::string& fault : HistoryFaults(contents)) ADD_FAILURE() << fault;
    for (const auto& [key, text] : model) {
      EXPECT_EQ(NoteText("ALP " + ReferenceOf(key)) + '\0', text) << ReferenceOf(key);
    }
    // The word index, written in each call's transaction, answers for exactly these notes.
    for (const std::string& fault : WordSearchFaults(contents.notes)) ADD_FAILURE() << fault;
    if (HasFailure()) return;
  }
  FigureFile figures("crash_safety");
  figures.Set("kills", kills);
  figures.Set("kills_inside_a_call", killedInsideACall);
  figures.Set("calls_finished", callsFinished);
  figures.Set("in_flight_found_whole", inFlightWhole);
  figures.Set("in_flight_found_undone", inFlightNone);
  figures.Set("notes_at_end", static_cast<std::int64_t>(model.size()) - 1);
  EXPECT_GT(killedInsideACall, kKills / 10) << "kills fell inside the writes";
  EXPECT_GT(inFlightWhole, 0);
}

}  // namespace
}  // namespace vellix
