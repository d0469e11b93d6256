// The configuration and the registry as a host drives them: INITDATABASE's check of the list,
// OPENFILES, CLOSEFILES, CLOSE_FILE, CREATNOTEFILE and the three host messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "note_set_fixture.h"
#include "support/without_file_privileges.h"

namespace vellix {
namespace {

using NoteSetTest = NoteSetTestBase;

// Builds the whole line, key and line break included, so that a search for it fails when more
// names follow: the line for "ALPHA" is not found in "NotesToView=ALPHA,BETA". An empty list gives
// the key with nothing after it.
std::string ListLine(std::string_view list) { return "NotesToView=" + std::string(list) + "\n"; }

// One list and the outcome expected of it: the entries made in the notes folder beforehand, the
// configured list, the value left in the configuration and the count INITDATABASE returns. A
// trailing slash in existing asks for a folder instead of a file.
struct PruneCase {
  std::vector<std::string> existing;
  std::string list;
  std::string written;
  uint16_t found;
};

TEST_F(NoteSetTest, InitDatabaseDropsMissingNamesAndKeepsEveryOtherLine) {
  // The first three rows miss the middle, the last and the first name, since each place leaves a
  // different comma to remove; the next two lose every name, which keeps the key with an empty
  // value. In the last row "ALPHA" and "BETA" have no file while " BETA" and the folder dir exist,
  // so " BETA,dir" remains, is written as "BETA,dir" and counts 2.
  const PruneCase cases[] = {
      {{"ALPHA", "GAMMA"}, "ALPHA,BETA,GAMMA", "ALPHA,GAMMA", 2},
      {{"ALPHA", "BETA"}, "ALPHA,BETA,GAMMA", "ALPHA,BETA", 2},
      {{"BETA", "GAMMA"}, "ALPHA,BETA,GAMMA", "BETA,GAMMA", 2},
      {{}, "ALPHA,BETA,GAMMA", "", 0},
      {{}, "ALPHA", "", 0},
      {{"ALPHA"}, "ALPHA", "ALPHA", 1},
      // Blanks are part of a name, and a folder passes the test as a file does. The value is
      // written without the blanks around it, as a read of it gives it back anyway.
      {{" BETA", "dir/"}, "ALPHA, BETA,BETA,dir", "BETA,dir", 2},
  };
  for (const PruneCase& c : cases) {
    // Each row gets its own folder, since a file left by an earlier row would make a missing name
    // of the next one count as present.
    NoteSetFolder local;
    for (const std::string& name : c.existing) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(local.NotePath(name.substr(0, name.size() - 1)));
      } else {
        WriteFile(local.NotePath(name), "");
      }
    }
    local.WriteConfig(c.list);
    EXPECT_EQ(INITDATABASE(local.ConfigPath().c_str(), host.Window()), c.found) << c.list;
    // Comparing the full text, not just the list, also catches a line lost, moved or added
    // elsewhere in the configuration.
    const std::string expected = NoteSetFolder::HostLines() + "[Path]\nNotes=" + local.NotesDir() +
                                 "\n\n[Annotation Files]\n" + ListLine(c.written);
    EXPECT_EQ(local.ConfigText(), expected) << c.list;
  }
  // Dropping a missing name is silent, unlike refusing a name that could leave the notes folder.
  EXPECT_TRUE(boxes.boxes.empty());
}

// Another process lists a set while INITDATABASE checks the list: INITDATABASE removes the name it
// found missing from the list as it stands when it writes, so the new set stays listed.
TEST_F(NoteSetTest, InitDatabaseKeepsASetListedWhileItChecked) {
  WriteFile(folder.NotePath("alpha"), "");
  folder.WriteConfig("gone,alpha");
  // The other writer holds the configuration's lock from before INITDATABASE reads the list.
  const int lock = ::open((folder.ConfigPath() + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
  // A flock lock belongs to the open file description, which fork shares. The child can therefore
  // close its copy without freeing the lock, and INITDATABASE in the child, which opens the lock
  // file anew, waits until the parent closes its own copy.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(lock);  // the lock stays the parent's
    // The child leaves through _exit, so no destructor of the fixture runs in it and the notes
    // folder stays the parent's to remove. Status 0 stands for a returned count of 1, the file
    // "alpha".
    FakeHost itsHost;
    ::_exit(INITDATABASE(folder.ConfigPath().c_str(), itsHost.Window()) == 1 ? 0 : 1);
  }
  // Time for the child to read the list and wait for the lock; the result is the same if not.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // "beta" has no file, yet it has to stay: the child checked "gone,alpha", so "gone" is the one
  // name it may take out of this newer list.
  folder.WriteConfig("gone,alpha,beta");
  ::close(lock);
  int status = 0;
  // The configuration may be read only after the child has ended; before that its write could
  // still be pending.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The line breaks on both sides make this a match of the complete line, so a leftover "gone," in
  // front or a further name behind fails it.
  EXPECT_NE(folder.ConfigText().find("\nNotesToView=alpha,beta\n"), std::string::npos)
      << folder.ConfigText();
}

// The configuration's lock file exists but cannot be opened (mode 000, or another user's): the
// list is left as it is and the box names the lock file; the names that stayed are counted as
// ever. Without the lock another writer's change could be lost.
TEST_F(NoteSetTest, InitDatabaseWithALockFileThatCannotBeOpenedLeavesTheList) {
  WriteFile(folder.NotePath("alpha"), "");
  folder.WriteConfig("gone,alpha");
  const std::string lock = folder.ConfigPath() + ".lock";
  WriteFile(lock, "");
  ASSERT_EQ(::chmod(lock.c_str(), 0), 0);
  uint16_t found = 0;
  std::string why;
  // Root opens a file whatever its mode, so the call has to run without that privilege for mode
  // 000 to matter. Where this cannot be arranged the test is skipped with the reason, as a pass
  // would prove nothing.
  if (!RunWithoutFilePrivileges(
          [&] { found = INITDATABASE(folder.ConfigPath().c_str(), host.Window()); }, &why)) {
    GTEST_SKIP() << why;
  }
  // The count comes from the check of the files, not from the write: "alpha" exists and "gone"
  // does not, although both stay listed.
  EXPECT_EQ(found, 1);
  EXPECT_NE(folder.ConfigText().find(ListLine("gone,alpha")), std::string::npos);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "The list of note files could not be written to the configuration file: Cannot open "
            "the lock file " +
                lock + ": Permission denied");
  EXPECT_EQ(boxes.boxes[0].caption, "Error");
}

TEST_F(NoteSetTest, WithoutAListNothingIsWrittenAndNothingOpens) {
  // Two ways to have no list: the section is absent altogether, or the key is there with an empty
  // value. Both are written directly, so the text can be compared byte for byte afterwards.
  const std::string withoutKey = "[Path]\nNotes=" + folder.NotesDir() + "\n";
  for (const std::string& config :
       {withoutKey, withoutKey + "[Annotation Files]\nNotesToView=\n"}) {
    WriteFile(folder.ConfigPath(), config);
    EXPECT_EQ(INITDATABASE(folder.ConfigPath().c_str(), host.Window()), 0);
    // INITDATABASE must not add the section or the key when there was no name to drop.
    EXPECT_EQ(folder.ConfigText(), config);
    EXPECT_EQ(OPENFILES(host.Window()), 0);
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

// Lists of exactly the length at which the first read fills its buffer, and longer ones, are
// read whole: every name is tested and written back.
TEST_F(NoteSetTest, LongListsAreReadWhole) {
  for (const std::size_t length : {std::size_t{1000}, std::size_t{2500}}) {
    NoteSetFolder local;
    std::string list;
    uint16_t names = 0;
    while (list.size() + 6 < length) {
      // Adding 10000 and cutting the first digit pads the number to four digits: 7 becomes "10007"
      // and then "N0007". Each name is thus five characters, six with its comma.
      const std::string name = "N" + std::to_string(10000 + names).substr(1);
      list += (list.empty() ? "" : ",") + name;
      WriteFile(local.NotePath(name), "");
      ++names;
    }
    // The last name fills the list to the exact length. For 1000 the loop stops at 166 names and
    // 995 characters, so a comma and four letters L remain, 167 names in all; for 2500 it stops at
    // 2495 and again leaves four.
    const std::string last(length - list.size() - 1, 'L');
    list += "," + last;
    WriteFile(local.NotePath(last), "");
    ++names;
    ASSERT_EQ(list.size(), length);
    local.WriteConfig(list);
    EXPECT_EQ(INITDATABASE(local.ConfigPath().c_str(), host.Window()), names);
    EXPECT_NE(local.ConfigText().find(ListLine(list)), std::string::npos);
  }
}

TEST_F(NoteSetTest, NamesThatCouldLeaveTheNotesFolderAreRefused) {
  // This file lies beside the notes folder, where "../outside" would lead. Its text is compared at
  // the end to show that no call wrote to it.
  WriteFile(folder.Scratch().Path("outside"), "the user's own file");
  Create("ALPHA");
  // Seven names, six of them refused: a step up, an absolute path, both kinds of slash, ".." alone
  // and the empty name between two commas. ALPHA alone is counted, and each refused name gets its
  // own box.
  const std::string list = "../outside,/tmp/abs,sub/x,..,sub\\y,,ALPHA";
  folder.WriteConfig(list);
  EXPECT_EQ(INITDATABASE(folder.ConfigPath().c_str(), host.Window()), 1);
  EXPECT_NE(folder.ConfigText().find(ListLine(list)), std::string::npos) << "refused names stay";
  ASSERT_EQ(boxes.boxes.size(), 6u);
  EXPECT_NE(boxes.boxes[0].text.find("\"../outside\" is refused"), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].caption, "Error");

  boxes.Clear();
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  // OPENFILES checks the names again by itself, so the same six boxes come a second time and ALPHA
  // alone gets a slot.
  EXPECT_EQ(boxes.boxes.size(), 6u);
  EXPECT_EQ(host.Slots().size(), 1u);
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "kept inside"), 1);

  boxes.Clear();
  // The calls that take a file name directly apply the same rule. Five names through three calls,
  // each with one box, give the 15 boxes expected below.
  for (const char* name : {"../outside", "/tmp/vellix-abs", "sub/x", "..", ""}) {
    std::string buffer = name;
    EXPECT_EQ(CREATNOTEFILE(buffer.data()), 0) << name;
    EXPECT_EQ(buffer, name) << "a refused name is left as it was";
    EXPECT_EQ(GETSUMMARY(name), 0) << name;
    SAVESUMMARYINFO(name, 0);
  }
  EXPECT_EQ(boxes.boxes.size(), 15u);
  EXPECT_EQ(ReadFile(folder.Scratch().Path("outside")), "the user's own file");
  EXPECT_FALSE(std::filesystem::exists("/tmp/vellix-abs"));
  // The folder's complete contents show that no stray file was made beside the notes folder
  // either.
  EXPECT_EQ(folder.Scratch().Names(), (std::vector<std::string>{"host.ini", "notes", "outside"}));
}

TEST_F(NoteSetTest, AnUnusableConfigurationIsRefusedAndLeftAlone) {
  Create("ALPHA");
  // Creating ALPHA sent messages of its own; they are cleared so that the check at the end covers
  // the refused calls alone.
  host.messages.clear();
  const std::string noFolder = "[Annotation Files]\nNotesToView=ALPHA\n";
  // The slash and 127 letters make a notes folder path of 128 characters, which is already too
  // long here.
  const std::string longFolder =
      "[Path]\nNotes=/" + std::string(127, 'd') + "\n[Annotation Files]\nNotesToView=ALPHA\n";
  for (const std::string& config : {noFolder, longFolder}) {
    boxes.Clear();
    WriteFile(folder.ConfigPath(), config);
    EXPECT_EQ(INITDATABASE(folder.ConfigPath().c_str(), host.Window()), 0);
    EXPECT_EQ(folder.ConfigText(), config);
    EXPECT_EQ(OPENFILES(host.Window()), 0);
    // One box comes from INITDATABASE and one from OPENFILES, which does not fall back on the
    // configuration that SetUp had set.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
  }
  boxes.Clear();
  // The file name alone has 129 characters, so the path is too long wherever the scratch folder
  // lies.
  const std::string longConfig = folder.Scratch().Path(std::string(129, 'c'));
  EXPECT_EQ(INITDATABASE(longConfig.c_str(), host.Window()), 0);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_TRUE(host.messages.empty());
}

// A configuration path longer than VX_CONFIG_PATH_MAX is refused by INITDATABASE, and every call
// after it that needs the configuration says the path is too long, not that no notes folder is
// set. A path of exactly VX_CONFIG_PATH_MAX characters works.
TEST_F(NoteSetTest, CallsAfterATooLongConfigurationPathSayItIsTooLong) {
  // The count of letters below is an unsigned subtraction that would wrap to a huge number if the
  // scratch path were too long; this check stops the test first.
  ASSERT_LT(folder.Scratch().Path().size() + 11, std::size_t{VX_CONFIG_PATH_MAX});
  // With a limit of 128 and a scratch path of 40 characters, 78 letters and a slash make deep 119
  // long. "/host.ini" adds 9 and reaches exactly 128, "/host1.ini" adds 10 and passes the limit by
  // one.
  const std::string deep = folder.Scratch().Path(
      std::string(VX_CONFIG_PATH_MAX - folder.Scratch().Path().size() - 10, 'd'));
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  const std::string fits = deep + "/host.ini";
  const std::string tooLong = deep + "/host1.ini";
  ASSERT_EQ(fits.size(), std::size_t{VX_CONFIG_PATH_MAX});
  for (const std::string& path : {fits, tooLong}) {
    // Both files really exist with the same usable contents, so the length is the one thing that
    // tells the two calls apart.
    std::filesystem::copy_file(folder.ConfigPath(), path);
  }
  const std::string refusal = "The path of the configuration file \"" + tooLong.substr(0, 60) +
                              "\"... is longer than 128 characters.";
  boxes.Clear();
  EXPECT_EQ(INITDATABASE(tooLong.c_str(), host.Window()), 0);
  EXPECT_EQ(OPENFILES(host.Window()), 0);
  std::string name = "alpha";
  EXPECT_EQ(CREATNOTEFILE(name.data()), 0);
  EXPECT_EQ(GETSUMMARY("alpha"), 0);
  SAVESUMMARYINFO("alpha", 0);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>(4, refusal));
  EXPECT_FALSE(std::filesystem::exists(folder.NotePath("alpha")));

  boxes.Clear();
  // Zero is no failure here, as the copied list is empty. The file made next and the absence of a
  // box show that the path was accepted.
  EXPECT_EQ(INITDATABASE(fits.c_str(), host.Window()), 0);
  name = "alpha";
  EXPECT_EQ(CREATNOTEFILE(name.data()), 1);
  // The streamed text is evaluated only when the check fails, so the first element is not read
  // from an empty vector.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts()[0];
}

TEST_F(NoteSetTest, OpenFilesRegistersEveryListedFileAndReadsItsCode) {
  Create("alpha");
  Create("beta");
  host.messages.clear();
  OpenList("alpha,beta");
  // Written after INITDATABASE has run, so "fresh" is not dropped as missing and reaches OPENFILES
  // without a file.
  folder.WriteConfig("alpha,fresh,beta");  // a name INITDATABASE did not see
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.NotePath("fresh"))) << "a missing file is created";

  const std::vector<HostSlot*> slots = host.Slots();
  ASSERT_EQ(slots.size(), 3u);
  std::vector<HostMessage> expected;
  // Files are opened one after another: each is registered with the library's own pointer, and
  // then activated with the slot the host answered, before the next one is registered.
  for (const HostSlot* slot : slots) {
    expected.push_back({MSG_REGISTER_FILE, 1, reinterpret_cast<intptr_t>(slot->file)});
    expected.push_back({MSG_ACTIVATE_FILE, 0, reinterpret_cast<intptr_t>(slot)});
    EXPECT_EQ(slot->state, ST_Open);
  }
  // OpenList had already opened two files, and the second OPENFILES released them first. The last
  // six messages are the three pairs of the final opening.
  host.messages.erase(host.messages.begin(), host.messages.end() - 6);
  EXPECT_EQ(host.messages, expected);

  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "a"), 1);
  EXPECT_EQ(SAVENOTE("BET Gen 1:1", "b"), 1);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "a");
  EXPECT_EQ(NoteText("BET Gen 1:1"), "b");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(SAVENOTE("FRE Gen 1:1", "c"), 0) << "a file without a summary has no code";
  EXPECT_EQ(boxes.boxes.size(), 1u) << "a save no file takes says so";
}

TEST_F(NoteSetTest, CodesCompareExactlyAndTheFirstListedFileWins) {
  // Both names shorten to the code SAM, so the order in the list decides which file a request
  // reaches.
  Create("same1");
  Create("same2");
  OpenList("same1,same2");
  EXPECT_EQ(SAVENOTE("SAM Gen 1:1", "first"), 1);
  EXPECT_EQ(SAVENOTE("sam Gen 1:1", "lower case"), 0);
  EXPECT_EQ(NoteText("sam Gen 1:1"), "<no block>");
  OpenList("same2,same1");
  EXPECT_EQ(NoteText("SAM Gen 1:1"), "<no block>") << "same2 is listed first now";
  // Back in the first order the note is found again, which shows that it went to same1 and was not
  // lost by the reordering.
  OpenList("same1,same2");
  EXPECT_EQ(NoteText("SAM Gen 1:1"), "first");
}

TEST_F(NoteSetTest, CloseFilesReleasesEveryFileInOrderAndTheHostClosesThemMeanwhile) {
  Create("alpha");
  Create("beta");
  OpenList("alpha,beta");
  const std::vector<HostSlot*> slots = host.Slots();
  // Addresses are kept as numbers because the host drops its slots during the release, and the
  // expected messages are built after that.
  std::vector<intptr_t> slotAddresses;
  for (HostSlot* slot : slots) slotAddresses.push_back(reinterpret_cast<intptr_t>(slot));
  host.messages.clear();
  std::vector<uint8_t> statesAfterRelease;
  // The hook sees the slot after the host has handled the release, by which time the host has
  // closed the file and the state is 0.
  host.onMessage = [&](const HostMessage& message, HostSlot* slot) {
    if (message.message == MSG_RELEASE_FILE) statesAfterRelease.push_back(slot->state);
  };

  EXPECT_EQ(CLOSEFILES(0), 1);
  const std::vector<HostMessage> expected = {{MSG_RELEASE_FILE, 0, slotAddresses[0]},
                                             {MSG_RELEASE_FILE, 0, slotAddresses[1]}};
  EXPECT_EQ(host.messages, expected);
  EXPECT_EQ(statesAfterRelease, (std::vector<uint8_t>{0, 0})) << "CLOSE_FILE inside the release";
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(host.Slots().empty());

  host.messages.clear();
  // Closing with nothing open succeeds and sends nothing. TearDown makes the same call, so the
  // hook above is not run once its local variables are gone.
  EXPECT_EQ(CLOSEFILES(0), 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "closed"), 0);
}

TEST_F(NoteSetTest, CloseFileClosesTheDatabaseAndTheNextUseOpensItAgain) {
  Create("alpha");
  OpenList("alpha");
  ASSERT_EQ(SAVENOTE("ALP Gen 1:1", "text"), 1);
  HostSlot& slot = *host.Slots().at(0);
  EXPECT_EQ(host.Close(slot), 0);
  EXPECT_EQ(slot.state, 0);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "text");
  EXPECT_EQ(slot.state, ST_Open);
  EXPECT_TRUE(boxes.boxes.empty());

  // The slot says closed, the database is open: CLOSE_FILE refuses and calls nothing.
  slot.state = 0;
  // An unusual answer shows that the value CLOSE_FILE returns on a refusal is the message box's
  // answer, not a fixed code.
  boxes.answer = 5;
  EXPECT_EQ(CLOSE_FILE(slot.file), 5);
  const std::vector<RecordedBox> expected = {
      {0, "State != ST_Open!", folder.NotePath("alpha"), MB_OK}};
  EXPECT_EQ(boxes.boxes, expected);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "text") << "the next use finds the database open";
}

TEST_F(NoteSetTest, CloseFileRefusesAPointerThatNamesNoFile) {
  Create("alpha");
  OpenList("alpha");
  const HostSlot* slot = host.Slots().at(0);
  int local = 0;
  boxes.answer = 3;
  // Null, the address of a local variable, one byte past the start of a real file and the host's
  // own slot: a pointer has to equal a registered file exactly.
  for (void* pointer : {static_cast<void*>(nullptr), static_cast<void*>(&local),
                        static_cast<void*>(static_cast<char*>(slot->file) + 1),
                        static_cast<void*>(const_cast<HostSlot*>(slot))}) {
    EXPECT_EQ(CLOSE_FILE(pointer), 3);
  }
  ASSERT_EQ(boxes.boxes.size(), 4u);
  for (const RecordedBox& box : boxes.boxes) {
    EXPECT_EQ(box, (RecordedBox{0, "Invalid Pointer", "Close_File", MB_OK}));
  }
  // The real file stays open, although two of the pointers were close to it.
  EXPECT_EQ(slot->state, ST_Open);
}

// A host that keeps one database open closes the others while it handles MSG_ACTIVATE_FILE.
TEST_F(NoteSetTest, FilesClosedDuringActivationServeEveryCall) {
  for (const char* name : {"alpha", "beta", "gamma"}) Create(name);
  host.maxOpenFiles = 1;
  OpenList("alpha,beta,gamma");
  std::size_t mostOpen = 0;
  // Counts the open slots after every message and keeps the highest count, so even a brief moment
  // with two open databases would show.
  host.onMessage = [&](const HostMessage&, HostSlot*) {
    std::size_t open = 0;
    for (const HostSlot* slot : host.Slots()) open += slot->state == ST_Open ? 1 : 0;
    mostOpen = std::max(mostOpen, open);
  };
  // Changing the file on every save makes each call need a database the host has just closed. The
  // text of a note is its own request, so a note stored in the wrong file would be noticed.
  for (int round = 0; round < 2; ++round) {
    for (const char* code : {"ALP", "BET", "GAM"}) {
      const std::string request = std::string(code) + " Gen 1:" + std::to_string(round + 1);
      EXPECT_EQ(SAVENOTE(request.c_str(), request.c_str()), 1);
    }
  }
  for (const char* code : {"GAM", "ALP", "BET"}) {
    const std::string request = std::string(code) + " Gen 1:2";
    EXPECT_EQ(NoteText(request), request);
    EXPECT_EQ(DELETENOTE(request.c_str()), 1);
  }
  EXPECT_EQ(mostOpen, 1u);
  EXPECT_TRUE(boxes.boxes.empty());
  // The files are closed after the test, when mostOpen is gone.
  host.onMessage = nullptr;
}

TEST_F(NoteSetTest, AHostThatKeepsNoSlotsIsServed) {
  Create("alpha");
  host.messages.clear();
  host.answerRegisterWithNull = true;
  OpenList("alpha");
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "text"), 1);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "text");
  EXPECT_TRUE(boxes.boxes.empty());
  // Without a slot to take it from, the file's pointer comes from the first message after the
  // clearing, the registration.
  const void* file = reinterpret_cast<const void*>(host.messages.at(0).lParam);
  EXPECT_EQ(CLOSE_FILE(const_cast<void*>(file)), IDOK);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"State != ST_Open!"});
  // The activation still goes out, with a null slot, so the host is told of each use even if it
  // keeps no record of the file.
  EXPECT_EQ(host.messages.back(), (HostMessage{MSG_ACTIVATE_FILE, 0, 0}));
}

TEST_F(NoteSetTest, AFileThatCannotBeOpenedIsReportedAndLeftAlone) {
  WriteFile(folder.NotePath("foreign"), "not a note file at all");
  // OPENFILES still returns 1 here, as OpenList asserts: a file that cannot be opened is reported
  // by a box and does not fail the whole call.
  OpenList("foreign");
  const std::vector<RecordedBox> expected = {{0, "DB Open error!", folder.NotePath("foreign"), 0}};
  EXPECT_EQ(boxes.boxes, expected);
  EXPECT_EQ(ReadFile(folder.NotePath("foreign")), "not a note file at all");

  // The host marked the slot open while it handled the activation, yet nothing is open.
  boxes.Clear();
  HostSlot& slot = *host.Slots().at(0);
  EXPECT_EQ(slot.state, ST_Open);
  EXPECT_EQ(CLOSE_FILE(slot.file), IDOK);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"status != O error!"});
  slot.state = 0;  // so the release does not try to close it
}

TEST_F(NoteSetTest, OpenFilesAgainReleasesTheFilesStillOpen) {
  Create("alpha");
  OpenList("alpha");
  // Taken as a number, since the slot is gone once the second OPENFILES has released it.
  const intptr_t firstSlot = reinterpret_cast<intptr_t>(host.Slots().at(0));
  host.messages.clear();
  ASSERT_EQ(OPENFILES(host.Window()), 1);
  ASSERT_GE(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0], (HostMessage{MSG_RELEASE_FILE, 0, firstSlot}));
  EXPECT_EQ(host.messages[1].message, MSG_REGISTER_FILE);
  // One slot, not two: the old registration was given up before the file was registered again.
  EXPECT_EQ(host.Slots().size(), 1u);
}

TEST_F(NoteSetTest, OpeningOrClosingInsideAFileMessageIsRefused) {
  Create("alpha");
  OpenList("alpha");
  std::vector<uint16_t> results;
  host.onMessage = [&](const HostMessage& message, HostSlot*) {
    // Other messages are let through, so the two calls are tried during the activation that the
    // save below causes.
    if (message.message != MSG_ACTIVATE_FILE) return;
    results.push_back(CLOSEFILES(0));
    results.push_back(OPENFILES(host.Window()));
  };
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "text"), 1);
  // Removed before the read below, which would otherwise run the refused calls again.
  host.onMessage = nullptr;
  EXPECT_EQ(results, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(NoteText("ALP Gen 1:1"), "text");
}

TEST_F(NoteSetTest, CreatNoteFileMakesAFileWithTheDefaultSummary) {
  struct Case {
    std::string name, upperCased, summary;
  };
  // The code is the first three characters in upper case. "Ab" is filled up with an underscore,
  // "a~b<c" has its "~" replaced by one, since "~" encloses the code in the summary, and the blank
  // of "x y.db" stays.
  const Case cases[] = {
      {"genesis", "GENESIS", "^^~GEN~@@<0<>0>"},
      {"Ab", "AB", "^^~AB_~@@<0<>0>"},
      {"a~b<c", "A~B<C", "^^~A_B~@@<0<>0>"},
      {"x y.db", "X Y.DB", "^^~X Y~@@<0<>0>"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.name;
    host.messages.clear();
    EXPECT_EQ(CREATNOTEFILE(buffer.data()), 1);
    // The caller's buffer is upper-cased in place, while the file on disk keeps the name as it was
    // passed.
    EXPECT_EQ(buffer, c.upperCased);
    ASSERT_EQ(host.messages.size(), 3u) << "a temporary entry: registered, activated, released";
    EXPECT_EQ(host.messages[2].message, MSG_RELEASE_FILE);
    EXPECT_TRUE(std::filesystem::exists(folder.NotePath(c.name))) << "made under the name given";
    EXPECT_EQ(TakeBlockText(GETSUMMARY(c.name.c_str())), c.summary);
  }
  EXPECT_EQ(folder.ConfigText().find("genesis"), std::string::npos) << "not added to the list";

  // A file that exists keeps its notes and gets the default summary again.
  OpenList("genesis");
  ASSERT_EQ(SAVENOTE("GEN Gen 1:1", "kept"), 1);
  // Puts a different code and a different last digit into the summary, so that the default text
  // found later must have been written by the second CREATNOTEFILE.
  ASSERT_EQ(SAVENOTE("GEN Summary", "^^~OLD~@@<0<>1>"), 1);
  Create("genesis");
  // The files are closed and opened again, so the two reads below see what was stored and use the
  // code read from it.
  Reopen();
  EXPECT_EQ(NoteText("GEN Gen 1:1"), "kept");
  EXPECT_EQ(NoteText("GEN Summary"), "^^~GEN~@@<0<>0>");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
