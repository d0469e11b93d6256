// VxNoteSets and VxCreateNoteSet as a host calls them, and the failures a host used to meet
// without a word: a save to a code no open file has, a configuration file that is not there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "note_set_fixture.h"
#include "support/without_file_privileges.h"

namespace vellix {
namespace {

// One record of the result as plain values. The strings are copies, so a SetSeen stays valid after
// the block it was read from is freed.
struct SetSeen {
  std::string code, name, path;
  uint16_t state = 0, flags = 0;
  uint32_t notes = 0;
  bool operator==(const SetSeen&) const = default;
};

// Lets gtest print a set in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SetSeen& set) {
  return out << "{" << set.code << " " << set.name << " " << set.path << " state " << set.state
             << " flags " << set.flags << " notes " << set.notes << "}";
}

// The records of VxNoteSets, stepped by the header's recordSize.
std::vector<SetSeen> NoteSets(uint32_t options) {
  const VxHandle handle = VxNoteSets(options);
  EXPECT_NE(handle, 0);
  std::vector<SetSeen> sets;
  // EXPECT does not leave the function, so a missing block has to be caught here before it is
  // locked and read.
  if (handle == 0) return sets;
  const auto* block = static_cast<const char*>(VxGlobalLock(handle));
  VxResultHeader header;
  std::memcpy(&header, block, sizeof header);
  EXPECT_EQ(header.recordSize, sizeof(VxNoteSetRecord));
  EXPECT_EQ(header.flags, 0u);
  for (uint32_t i = 0; i < header.count; ++i) {
    VxNoteSetRecord record;
    // Records start right after the header, and the copy avoids reading a struct from a place in
    // the block that may not be aligned for it. The name and path offsets count from the start of
    // the block, not from the record.
    std::memcpy(&record, block + sizeof header + i * header.recordSize, sizeof record);
    sets.push_back({record.code, block + record.nameOffset, block + record.pathOffset, record.state,
                    record.flags, record.noteCount});
  }
  // Everything needed has been copied by now; the caller of VxNoteSets owns the block and has to
  // unlock and free it.
  VxGlobalUnlock(handle);
  EXPECT_EQ(VxGlobalFree(handle), 0);
  return sets;
}

using NoteSetCallsTest = NoteSetTestBase;

TEST_F(NoteSetCallsTest, NoteSetsGivesTheOpenSetsThenTheListedOnes) {
  Create("alpha");
  Create("alpine");  // the code ALP again
  Create("beta");
  std::string summary = "^^~BET~@@<1<>0>";  // a set that is not the user's own
  const VxHandle block = MakeTextBlock(summary);
  SAVESUMMARYINFO("beta", block);
  // The save leaves the block with its caller, who frees it.
  VxGlobalFree(block);
  WriteFile(folder.NotePath("nosummary"), "");
  OpenList("alpha,alpine,beta");
  // Two open sets have the code ALP, and both saves reach "alpha", the first in the list. That is
  // why it counts 2 notes while "alpine" has 0 and is marked VX_SET_CODE_TAKEN. The summary is not
  // counted.
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "one"), 1);
  ASSERT_EQ(SAVENOTE("ALP Rom 8", "two"), 1);
  // Listed since OPENFILES ran: a set whose file is there, one whose file is not, a refused name.
  folder.WriteConfig("alpha,alpine,beta,nosummary,gone,a/b");
  const std::string dir = folder.NotesDir() + "/";
  // Open sets come first, then the names found in the configuration alone. Those have no code,
  // flags or count, and a refused name has no path either.
  const std::vector<SetSeen> expected = {
      {"ALP", "alpha", dir + "alpha", VX_SET_OPEN, VX_SET_OWN, 2},
      {"ALP", "alpine", dir + "alpine", VX_SET_OPEN, VX_SET_OWN | VX_SET_CODE_TAKEN, 0},
      {"BET", "beta", dir + "beta", VX_SET_OPEN, 0, 0},
      {"", "nosummary", dir + "nosummary", VX_SET_NOT_OPENED, 0, 0},
      {"", "gone", dir + "gone", VX_SET_MISSING, 0, 0},
      {"", "a/b", "", VX_SET_REFUSED, 0, 0},
  };
  EXPECT_EQ(NoteSets(VX_SETS_COUNT_NOTES), expected);
  // Clears what the counting call may have sent, so the check below speaks for the call without
  // counts alone.
  host.messages.clear();
  std::vector<SetSeen> uncounted = expected;
  // Just the first set had notes, so this one value is all that differs when nothing is counted.
  uncounted[0].notes = 0;
  EXPECT_EQ(NoteSets(0), uncounted);
  EXPECT_TRUE(host.messages.empty()) << "without counts no file is activated";
  EXPECT_TRUE(boxes.boxes.empty());

  // Opened again: the file without a summary is open with no code; the rest were unlisted.
  folder.WriteConfig("nosummary");
  Reopen();
  EXPECT_EQ(NoteSets(0), (std::vector<SetSeen>{{"", "nosummary", dir + "nosummary", VX_SET_OPEN,
                                                VX_SET_NO_CODE | VX_SET_OWN, 0}}));
  // Once closed, the set is known from the configuration list alone, so its flags are gone and its
  // state is VX_SET_NOT_OPENED.
  CLOSEFILES(0);
  EXPECT_EQ(NoteSets(0),
            (std::vector<SetSeen>{{"", "nosummary", dir + "nosummary", VX_SET_NOT_OPENED, 0, 0}}));
}

TEST_F(NoteSetCallsTest, ASetThatMayNotBeWrittenIsReadOnly) {
  Create("alpha");
  OpenList("alpha");
  // The mode changes after the file was opened, so the flag has to come from a check made when
  // VxNoteSets is called.
  ASSERT_EQ(::chmod(folder.NotePath("alpha").c_str(), 0444), 0);
  std::vector<SetSeen> seen;
  std::string why;
  // Root may write a file whatever its mode says, so the call runs without that privilege. Where
  // this cannot be arranged the test is skipped with the reason.
  if (!RunWithoutFilePrivileges([&] { seen = NoteSets(0); }, &why)) GTEST_SKIP() << why;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].flags, VX_SET_OWN | VX_SET_READ_ONLY);
  // With the privileges of the test process itself the answer depends on the user: root can still
  // write the file, anyone else sees it as read-only.
  EXPECT_EQ(NoteSets(0)[0].flags, ::geteuid() == 0 ? VX_SET_OWN : VX_SET_OWN | VX_SET_READ_ONLY);
}

// Asks by the name of the set, not by its code, so it also works for a set that no request can
// reach yet.
std::string Summary(const std::string& name) { return TakeBlockText(GETSUMMARY(name.c_str())); }

TEST_F(NoteSetCallsTest, CreateNoteSetMakesListsAndGivesACodeNoOpenSetHas) {
  Create("sermons");  // SER, open below
  OpenList("sermons");
  struct Case {
    const char* name;
    const char* code;
    const char* made;
  };
  // How a code comes about: "Series" would be SER, which is taken, and goes on to the next letter
  // for SEI; "st1" is put in capitals; "ab" is too short and filled up with a digit; the blank in
  // "1 Peter" is passed over.
  const Case cases[] = {
      {"Series", nullptr, "SEI"},  // SER is taken
      {"Study", "st1", "ST1"},
      {"ab", "", "AB1"},
      {"1 Peter", nullptr, "1PE"},
  };
  std::string list = "sermons";
  for (const Case& c : cases) {
    char code[VX_CODE_FIELD_SIZE];
    // Filled with x so that a code written without its terminating zero would fail the string
    // comparison.
    std::memset(code, 'x', sizeof code);
    ASSERT_EQ(VxCreateNoteSet(c.name, c.code, code), VX_SET_MADE) << c.name;
    EXPECT_STREQ(code, c.made);
    EXPECT_EQ(Summary(c.name), "^^~" + std::string(c.made) + "~@@<0<>0>");
    list += std::string(",") + c.name;
    // The line break in the search text pins the end of the list: the new name must come last,
    // with nothing after it.
    EXPECT_EQ(folder.ConfigText().find("NotesToView=" + list + "\n") != std::string::npos, true)
        << folder.ConfigText();
  }
  EXPECT_TRUE(boxes.boxes.empty());
  // Opened with the others: requests reach them by their codes.
  INITDATABASE(folder.ConfigPath().c_str(), host.Window());
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(SAVENOTE("ST1 Gen 1:1", "study"), 1);
  EXPECT_EQ(NoteSets(0).size(), 5u);
}

TEST_F(NoteSetCallsTest, CreateNoteSetRefusesWithABoxAndChangesNothing) {
  Create("sermons");
  OpenList("sermons");
  WriteFile(folder.NotePath("notes.txt"), "a text file of the user's");
  const std::string before = folder.ConfigText();
  struct Case {
    const char* name;
    const char* code;
    const char* box;
  };
  // A null box means that the wording is not checked, just that some box was shown. The code "ser"
  // is put in capitals before it is compared, so the box names SER, while a code of the wrong form
  // is quoted as it was given.
  const Case cases[] = {
      {"sermons", nullptr,
       "The note set \"sermons\" is listed in NotesToView already; nothing was made."},
      {"a,b", nullptr,
       "The note set name \"a,b\" cannot be listed in NotesToView: it holds a comma, "
       "which separates the names. Nothing was made."},
      {" padded", nullptr,
       "The note set name \" padded\" cannot be listed in NotesToView: it starts or "
       "ends with a blank, which a read of the list drops. Nothing was made."},
      {"Study", "ab",
       "The note-file code \"ab\" is refused: a new note set's code is three letters or "
       "digits (A-Z, 0-9). Nothing was made."},
      {"Study", "s~r",
       "The note-file code \"s~r\" is refused: a new note set's code is three letters "
       "or digits (A-Z, 0-9). Nothing was made."},
      {"Study", "ser",
       "The note-file code \"SER\" is the code of an open note set already. Nothing "
       "was made."},
      {"notes.txt", nullptr,
       "The notes folder holds a file \"notes.txt\" that is no note set with a "
       "code; nothing was made or listed."},
      {"../up", nullptr, nullptr},  // the folder's own refusal
  };
  for (const Case& c : cases) {
    boxes.Clear();
    // A refused call must leave the caller's buffer alone, so the word in it has to survive.
    char code[VX_CODE_FIELD_SIZE] = "kept";
    EXPECT_EQ(VxCreateNoteSet(c.name, c.code, code), VX_SET_NOT_MADE) << c.name;
    EXPECT_STREQ(code, "kept");
    ASSERT_FALSE(boxes.boxes.empty()) << c.name;
    if (c.box != nullptr) {
      // A refusal may show more than one box, so the expected text is looked for among them all.
      const std::vector<std::string> texts = boxes.Texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.box), texts.end()) << texts.back();
    }
    EXPECT_EQ(folder.ConfigText(), before);
  }
  // Three cases asked for "Study" with a refused code; none may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.NotePath("Study")));
  EXPECT_EQ(ReadFile(folder.NotePath("notes.txt")), "a text file of the user's");
}

// What a create killed before it listed its set leaves behind is taken over: an empty file is
// made anew, a note set is listed with its notes and code.
TEST_F(NoteSetCallsTest, CreateNoteSetTakesOverWhatAKilledCreateLeft) {
  WriteFile(folder.NotePath("Empty"), "");
  char code[VX_CODE_FIELD_SIZE] = {};
  ASSERT_EQ(VxCreateNoteSet("Empty", nullptr, code), VX_SET_MADE);
  EXPECT_STREQ(code, "EMP");
  EXPECT_EQ(Summary("Empty"), "^^~EMP~@@<0<>0>");

  Create("left");
  OpenList("left");
  ASSERT_EQ(SAVENOTE("LEF Gen 1:1", "kept"), 1);
  ASSERT_EQ(CLOSEFILES(0), 1);
  // Takes "left" out of the list while its file stays in the folder, just as a create leaves it
  // when killed between making the file and listing it.
  folder.WriteConfig("Empty");
  // The code asked for is NEW, but the file has a code already and keeps LEF, so the note saved
  // before is still found. The result is VX_SET_LISTED because no file was made.
  ASSERT_EQ(VxCreateNoteSet("left", "NEW", code), VX_SET_LISTED);
  EXPECT_STREQ(code, "LEF");
  EXPECT_NE(folder.ConfigText().find("NotesToView=Empty,left\n"), std::string::npos);
  INITDATABASE(folder.ConfigPath().c_str(), host.Window());
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_EQ(NoteText("LEF Gen 1:1"), "kept");
  EXPECT_TRUE(boxes.boxes.empty());
}

// Two processes making sets at once: every set is made once and listed, none lost from the list.
TEST_F(NoteSetCallsTest, CreatesInTwoProcessesListEverySet) {
  constexpr int kSetsEach = 6;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      // The recorder of the parent is taken off: after the fork the child would fill its own copy
      // of it, which no check reads.
      VxSetMessageBoxHandler(nullptr, nullptr);
      FakeHost itsHost;
      INITDATABASE(folder.ConfigPath().c_str(), itsHost.Window());
      // The child reports through its exit code, as a gtest failure in it would not reach the
      // parent. It leaves by _exit, so it neither goes on with the parent's test nor runs its
      // cleanup.
      bool made = true;
      for (int i = 0; i < kSetsEach; ++i) {
        const std::string name = "set" + std::to_string(child) + "_" + std::to_string(i);
        // Both numbers are in the name, so the processes never ask for the same set. After a first
        // failure no more are made.
        made = made && VxCreateNoteSet(name.c_str(), nullptr, nullptr) == VX_SET_MADE;
      }
      ::_exit(made ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  INITDATABASE(folder.ConfigPath().c_str(), host.Window());
  const std::vector<SetSeen> sets = NoteSets(0);
  EXPECT_EQ(sets.size(), 2u * kSetsEach);
  // The state VX_SET_NOT_OPENED also shows that the file is there; a name listed without its file
  // would be VX_SET_MISSING.
  for (const SetSeen& set : sets) EXPECT_EQ(set.state, VX_SET_NOT_OPENED) << set;
}

TEST_F(NoteSetCallsTest, ASaveToACodeNoOpenFileHasShowsABox) {
  Create("alpha");
  OpenList("alpha");
  // The box quotes the whole request, so the user can see which note was not stored.
  EXPECT_EQ(SAVENOTE("XYZ Gen 1:1", "a text to keep"), VX_FAILED);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No open note file has the code \"XYZ\" of the "
                                                    "request \"XYZ Gen 1:1\"; the note was not "
                                                    "saved."});
}

TEST_F(NoteSetCallsTest, InitDatabaseOfAMissingConfigurationShowsABox) {
  // The path is in the test's scratch folder and nothing was written there, so the last check can
  // show that INITDATABASE does not create the file it misses.
  const std::string missing = folder.Scratch().Path("gone.ini");
  EXPECT_EQ(INITDATABASE(missing.c_str(), host.Window()), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "The configuration file \"" + missing + "\" is not there; no note files were listed.");
  EXPECT_EQ(boxes.boxes[0].caption, "Error");
  EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is made";
}

}  // namespace
}  // namespace vellix
