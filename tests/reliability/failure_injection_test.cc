// Every allocation and every lock of a global memory block that an export reaches fails in turn,
// through VxFailAfter: each failure gives the box and the result the rules give, the note files
// keep everything stored, and no block is lost. The sanitizer build runs the same sweep, so
// AddressSanitizer and LeakSanitizer see every one of these paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/lookup/lookup_fixture.h"
#include "figure_file.h"
#include "host_calls.h"
#include "indexlib/note_file_contents.h"

namespace vellix {
namespace {

// What a call gave: its number (a handle counts as 1), the text of its block or of the caller's
// buffer it wrote, and the boxes it showed. A block is read only once the faults are disarmed, so
// the test's own lock of it is not counted against the call.
struct Outcome {
  std::int64_t result = 0;
  std::string text;
  std::vector<std::string> boxes;
  bool returnsBlock = false;
  VxHandle block = 0;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  std::string text = "result " + std::to_string(outcome.result) + ", text \"" + outcome.text + "\"";
  for (const std::string& box : outcome.boxes) text += ", box \"" + box + "\"";
  return text;
}

// Whether the fault point is still armed: VxFailAfter(fault, n) lets n calls through and fails the
// next, so when the call under test made fewer than n + 1 calls, one of n + 1 more fails now.
bool StillArmed(int fault, int n) {
  const VxHandle probe = fault == VX_FAULT_GLOBAL_LOCK ? VxGlobalAlloc(GMEM_MOVEABLE, 1) : 0;
  bool armed = false;
  for (int i = 0; i <= n && !armed; ++i) {
    if (fault == VX_FAULT_GLOBAL_ALLOC) {
      const VxHandle block = VxGlobalAlloc(GMEM_MOVEABLE, 1);
      armed = block == 0;
      VxGlobalFree(block);
    } else {
      armed = VxGlobalLock(probe) == nullptr;
      VxGlobalUnlock(probe);
    }
  }
  VxGlobalFree(probe);
  return armed;
}

// How many more blocks the table hands out: a block the library lost lowers it for good.
std::size_t FreeHandles() {
  std::vector<VxHandle> taken;
  while (const VxHandle block = VxGlobalAlloc(GMEM_MOVEABLE, 1)) taken.push_back(block);
  for (const VxHandle block : taken) VxGlobalFree(block);
  return taken.size();
}

class FailureInjectionTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC", "XYZ"});
    Save("ABC", "Gen 1:1", "alpha verse");
    Save("ABC", "Gen 1:29-3:2", "alpha range with a word");
    Save("ABC", "Gen 2", "alpha chapter");
    Save("ABC", "Jude", "alpha book word");
    Save("XYZ", "Gen 1:1", "xyz verse");
    Save("XYZ", "Gen 1:2-5", "xyz range word");
    boxes.Clear();
  }

  std::vector<NoteFileContents> Files() const {
    std::vector<NoteFileContents> files(2);
    EXPECT_EQ(ReadContents(folder.NotePath("abc"), files[0]), "");
    EXPECT_EQ(ReadContents(folder.NotePath("xyz"), files[1]), "");
    return files;
  }

  // The outcome of a call that returns a block; its text is read later (ReadBlock).
  static Outcome BlockOutcome(VxHandle block) {
    Outcome outcome;
    outcome.result = block != 0 ? 1 : 0;
    outcome.returnsBlock = true;
    outcome.block = block;
    return outcome;
  }
  // The block's zero-terminated text ("<no block>" for none) becomes the outcome's, and the block
  // is freed.
  static void ReadBlock(Outcome& outcome) {
    if (!outcome.returnsBlock) return;
    outcome.text = TakeBlockText(outcome.block);
    outcome.block = 0;
  }
  static Outcome NumberOutcome(std::int64_t result, std::string text = "") {
    return Outcome{result, std::move(text), {}};
  }

  // FINDTEXT with the request in a buffer of 64 bytes; the outcome's text is what the buffer holds
  // afterwards.
  static Outcome Find(const char* search, const char* request, std::uint16_t mode) {
    char noteRef[64] = {};
    std::string(request).copy(noteRef, sizeof noteRef - 1);
    const std::int16_t result = FINDTEXT(search, noteRef, mode, 0);
    return NumberOutcome(result, noteRef);
  }
};

// A case: the call, what it needs each time before it runs, the boxes a failed allocation or lock
// may add to those of the clean call, and whether an outcome is one the rules give.
struct InjectionCase {
  std::string name;
  std::function<void()> prepare;
  std::function<Outcome()> call;
  std::set<std::string> failureBoxes;
  std::function<bool(const Outcome& got, const Outcome& clean)> acceptable;
  // A box after which a call that writes must have left the files as they were; after any other
  // box (or none) it must have written what the clean call writes.
  std::set<std::string> undoingBoxes = {};
  // What the call left behind that its outcome does not show, read once the faults are disarmed;
  // it becomes the outcome's text.
  std::function<std::string()> effect = nullptr;
};

bool Either(const Outcome& got, const Outcome& clean, std::initializer_list<Outcome> others) {
  if (got.result == clean.result && got.text == clean.text) return true;
  for (const Outcome& other : others) {
    if (got.result == other.result && got.text == other.text) return true;
  }
  return false;
}

// A hit of a search through notes names, in the caller's buffer, a note whose text holds the
// search text (here all in small letters) at the position given.
bool GenuineHit(const Outcome& got, const std::string& search) {
  if (got.result == -1) return true;
  if (got.result < 0) return false;
  const std::string note = NoteText(got.text);
  return note.compare(static_cast<std::size_t>(got.result), search.size(), search) == 0;
}

TEST_F(FailureInjectionTest, EveryAllocationAndLockFailsInTurnWithTheMessageItsRulesGive) {
  const std::string kAllocNote = "GlobalAlloc Error in GetTheNote";
  const std::string kLockNote = "GlobalLock Error in GetTheNote";
  const std::string kAllocFind = "GlobalAlloc Error in FindFirst";
  const std::string kLockFind = "GlobalLock Error in FindFirst";
  const std::string kLockSummary = "GlobalLock Error in SaveSummaryInfo: Could not lock hMem";
  const std::string kLockFallback = "GlobalLock Error in GetSummary";
  const std::set<std::string> kNoteReads = {kAllocNote, kLockNote};
  const Outcome kNoBlock{0, "<no block>", {}};
  const Outcome kZeroBlock{1, "", {}};
  const auto none = [] {};
  const auto any = [](const Outcome&, const Outcome&) { return true; };
  const NoteQueryRecord genesis1v30 = Query(1, 1, 30);
  const std::string newName = "fresh";
  VxHandle summary = 0;  // the host's block for SAVESUMMARYINFO, made before the faults are armed
  std::int64_t restoring = 0;  // the version VxRestoreNote takes, read before the faults are armed
  // Each run of a history read starts from the same history: none.
  const auto forgetAll = [] { VxForgetHistory(nullptr, std::int64_t{1} << 40, 0); };

  const std::vector<InjectionCase> cases = {
      {"INITDATABASE",
       none,
       [&] { return NumberOutcome(INITDATABASE(folder.ConfigPath().c_str(), host.Window())); },
       {},
       nullptr},
      {"OPENFILES",
       [] { CLOSEFILES(0); },
       [&] { return NumberOutcome(OPENFILES(host.Window())); },
       kNoteReads,
       [](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {{1, "*XYZ*", {}}, {1, "ABC**", {}}});
       },
       {},
       // Which files requests reach: a file whose code could not be read has none.
       [] { return TakeBlockText(GETUSERNOTESETS()); }},
      {"CLOSE_FILE",
       [] { NoteText("ABC Gen 1:1"); },
       [&] { return NumberOutcome(host.Close(*host.Slots().at(0))); },
       {},
       nullptr},
      {"CREATNOTEFILE", [&] { std::filesystem::remove(folder.NotePath(newName)); },
       [&] {
         std::string name = newName;
         Outcome outcome = NumberOutcome(CREATNOTEFILE(name.data()), name);
         outcome.text += " " + ReadFile(folder.NotePath(newName)).substr(0, 16);
         return outcome;
       },
       kNoteReads, nullptr},
      {"GETNOTE", none, [] { return BlockOutcome(GETNOTE("ABC Gen 1:29-3:2", nullptr, nullptr)); },
       kNoteReads,
       [&](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {kNoBlock, kZeroBlock});
       }},
      {"SAVENOTE",
       [] { DELETENOTE("ABC Gen 1:2-50:1"); },
       [] { return NumberOutcome(SAVENOTE("ABC Gen 1:2-50:1", "long")); },
       {},
       nullptr},
      {"DELETENOTE",
       [] { SAVENOTE("ABC Gen 3:1-5:2", "to go"); },
       [] { return NumberOutcome(DELETENOTE("ABC Gen 3:1-5:2")); },
       {},
       nullptr},
      {"SAVESUMMARYINFO",
       [&] {
         SaveSummary("abc", "^^~ABC~@@<0<>0>");
         summary = MakeTextBlock("^^~ABC~new@@<0<>0>");
       },
       [&] {
         SAVESUMMARYINFO("abc", summary);
         VxGlobalFree(summary);
         return NumberOutcome(0);
       },
       {kAllocNote, kLockNote, kLockSummary},
       any,
       {kLockSummary}},
      {"GETSUMMARY",
       none,
       [] { return BlockOutcome(GETSUMMARY("xyz")); },
       {kAllocNote, kLockNote, kLockFallback},
       [&](const Outcome& got, const Outcome& clean) {
         // A summary that cannot be read gives the fallback, as a file without one does.
         return Either(got, clean, {kNoBlock, kZeroBlock, {1, "^^~DEF~@@<0<>0>", {}}});
       }},
      {"GETSUMMARY of a new file",
       [&] { std::filesystem::remove(folder.NotePath("bare")); },
       [] { return BlockOutcome(GETSUMMARY("bare")); },
       {kAllocNote, kLockNote, kLockFallback},
       [&](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {kNoBlock, kZeroBlock});
       }},
      {"ISTHEREANOTE",
       none,
       [&] { return NumberOutcome(ISTHEREANOTE(&genesis1v30, 1)); },
       {},
       nullptr},
      {"GETNOTELIST",
       none,
       [&] { return BlockOutcome(GETNOTELIST(&genesis1v30)); },
       {},
       [&](const Outcome& got, const Outcome& clean) { return Either(got, clean, {kNoBlock}); }},
      {"GETUSERNOTESETS",
       none,
       [] { return BlockOutcome(GETUSERNOTESETS()); },
       {},
       [&](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {kNoBlock, kZeroBlock});
       }},
      {"FINDTEXT mode 1", none, [] { return Find("a", "ABC Gen 1:29-3:2", 1); }, kNoteReads,
       [](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {{-1, "ABC Gen 1:29-3:2", {}}});
       }},
      {"FINDTEXT mode 2", [] { Find("a", "ABC Gen 1:29-3:2", 1); },
       [] { return Find("a", "ABC Gen 1:29-3:2", 2); }, kNoteReads,
       [](const Outcome& got, const Outcome& clean) {
         return Either(got, clean, {{-1, "ABC Gen 1:29-3:2", {}}});
       }},
      {"FINDTEXT mode 3",
       none,
       [] { return Find("word", "ABC", 3); },
       {kAllocFind, kLockFind},
       [](const Outcome& got, const Outcome&) { return GenuineHit(got, "word"); }},
      {"FINDTEXT mode 4",
       [] { Find("word", "ABC", 3); },
       [] { return Find("word", "ABC", 4); },
       {kAllocFind, kLockFind},
       [](const Outcome& got, const Outcome&) { return GenuineHit(got, "word"); }},
      {"FINDTEXT mode 5",
       none,
       [] { return Find("word", "", 5); },
       {kAllocFind, kLockFind},
       [](const Outcome& got, const Outcome&) { return GenuineHit(got, "word"); }},
      {"FINDTEXT mode 6",
       [] { Find("word", "", 5); },
       [] { return Find("word", "", 6); },
       {kAllocFind, kLockFind},
       [](const Outcome& got, const Outcome&) { return GenuineHit(got, "word"); }},
      {"VxNoteVersions",
       [&] {
         DELETENOTE("ABC Gen 4:1");
         forgetAll();
         SAVENOTE("ABC Gen 4:1", "older"), SAVENOTE("ABC Gen 4:1", "newer");
       },
       [] { return BlockOutcome(VxNoteVersions("ABC Gen 4:1")); },
       {"GlobalAlloc Error in VxNoteVersions", "GlobalLock Error in VxNoteVersions"},
       [&](const Outcome& got, const Outcome& clean) { return Either(got, clean, {kNoBlock}); }},
      {"VxDeletedNotes",
       [&] {
         forgetAll();
         SAVENOTE("ABC Gen 4:2", "gone"), DELETENOTE("ABC Gen 4:2");
       },
       [] { return BlockOutcome(VxDeletedNotes(nullptr)); },
       {"GlobalAlloc Error in VxDeletedNotes", "GlobalLock Error in VxDeletedNotes"},
       [&](const Outcome& got, const Outcome& clean) { return Either(got, clean, {kNoBlock}); }},
      {"VxRestoreNote",
       [&] {
         SAVENOTE("ABC Gen 4:3", "first");
         SAVENOTE("ABC Gen 4:3", "second");
         const VxHandle block = VxNoteVersions("ABC Gen 4:3");
         VxNoteVersion older{};
         std::memcpy(&older,
                     static_cast<const char*>(VxGlobalLock(block)) + sizeof(VxResultHeader) +
                         sizeof(VxNoteVersion),
                     sizeof older);
         VxGlobalUnlock(block);
         VxGlobalFree(block);
         restoring = older.version;
       },
       [&] { return NumberOutcome(VxRestoreNote("ABC Gen 4:3", restoring, "second")); },
       {},
       nullptr},
      {"VxSaveDatedNotes",
       [] { DELETENOTE("ABC Gen 4:4-6:2"); },
       [] {
         const VxDatedNoteToSave batch[] = {{"ABC Gen 4:4-6:2", "dated", 1500000000, 1600000000}};
         return NumberOutcome(VxSaveDatedNotes(batch, 1));
       },
       {},
       nullptr},
      {"CLOSEFILES",
       [&] { OPENFILES(host.Window()); },
       [] { return NumberOutcome(CLOSEFILES(0)); },
       {},
       nullptr},
  };

  FigureFile figures("failure_injection");
  int points = 0;
  for (const InjectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string figure = c.name;
    std::replace(figure.begin(), figure.end(), ' ', '_');
    const std::size_t freeBefore = FreeHandles();
    const auto runOnce = [&](int fault, int n, bool& tripped) {
      c.prepare();
      boxes.Clear();
      const std::vector<NoteFileContents> before = Files();
      if (fault != 0) VxFailAfter(fault, n);
      Outcome outcome = c.call();
      tripped = fault != 0 && !StillArmed(fault, n);
      VxFailAfter(VX_FAULT_GLOBAL_ALLOC, -1);
      VxFailAfter(VX_FAULT_GLOBAL_LOCK, -1);
      outcome.boxes = boxes.Texts();
      ReadBlock(outcome);
      if (c.effect) outcome.text = c.effect();
      return std::make_pair(outcome, before);
    };
    bool trippedClean = false;
    const auto [clean, beforeClean] = runOnce(0, 0, trippedClean);
    const std::vector<NoteFileContents> afterClean = Files();
    const bool writes = afterClean != beforeClean;
    for (const int fault : {VX_FAULT_GLOBAL_ALLOC, VX_FAULT_GLOBAL_LOCK}) {
      const std::string kind = fault == VX_FAULT_GLOBAL_ALLOC ? "alloc" : "lock";
      int n = 0;
      for (;; ++n) {
        SCOPED_TRACE(kind + " " + std::to_string(n));
        bool tripped = false;
        const auto [got, before] = runOnce(fault, n, tripped);
        const std::vector<NoteFileContents> after = Files();
        if (!tripped) {
          EXPECT_EQ(got, clean) << Describe(got) << " instead of " << Describe(clean);
          break;
        }
        bool undone = false;
        for (const std::string& box : got.boxes) {
          const bool known = c.failureBoxes.count(box) != 0 ||
                             std::count(clean.boxes.begin(), clean.boxes.end(), box) != 0;
          EXPECT_TRUE(known) << "box \"" << box << "\"";
          undone = undone || c.undoingBoxes.count(box) != 0;
        }
        const bool sameResult = got.result == clean.result && got.text == clean.text;
        EXPECT_TRUE(sameResult || (c.acceptable && c.acceptable(got, clean)))
            << Describe(got) << " instead of " << Describe(clean);
        if (writes) {
          EXPECT_TRUE(after == (undone ? before : afterClean)) << "the files hold what they must";
        } else {
          EXPECT_TRUE(after == before) << "a call that reads changed the files";
        }
        ASSERT_LT(n, 200) << "a call should reach few allocations and locks";
        if (HasFailure()) return;
      }
      figures.Set("points_" + kind + "_" + figure, n);
      points += n;
    }
    EXPECT_EQ(FreeHandles(), freeBefore) << "no global memory block is lost";
  }
  figures.Set("points", points);
  figures.Set("exports", static_cast<std::int64_t>(cases.size()));
}

}  // namespace
}  // namespace vellix
