// Several vellix processes at once in one home, as a user runs them from scripts and terminals side
// by side: no save and no new note set reported done is lost, and the notes of one verse come in
// the order they were saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_case.h"
#include "command_runner.h"
#include "support/without_file_privileges.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

constexpr int kWriters = 4;
constexpr int kCallsEach = 6;

// Runs body(writer, call) for every call of every writer, the writers at once, each in its own
// thread, and beside them reader() over and over until the writers are done.
template <typename Body, typename Reader>
void RunAtOnce(Body body, Reader reader) {
  std::atomic<int> running{kWriters};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < kWriters; ++writer) {
    threads.emplace_back([&, writer] {
      for (int call = 0; call < kCallsEach; ++call) body(writer, call);
      --running;
    });
  }
  threads.emplace_back([&] {
    while (running > 0) reader();
  });
  for (std::thread& thread : threads) thread.join();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Four writers create six sets each beside a reader; every create succeeds and every set is
// listed once at the end.
void CreateSetsAtOnceAndExpectEachListed(const VellixTestHome& home) {
  RunAtOnce(
      [&](int writer, int call) {
        const std::string name = "Set" + std::to_string(writer) + "x" + std::to_string(call);
        const CommandResult result = home.Run({"create", name});
        EXPECT_EQ(result.status, kSuccess) << name << ": " << result.err;
      },
      [&] {
        home.Run({"notes", "Gen 1:1"});
      });
  // The list as the configuration holds it: its names between commas.
  const std::string config = ReadFile(home.ConfigFile());
  const std::size_t at = config.find("NotesToView=");
  ASSERT_NE(at, std::string::npos) << config;
  std::string list = config.substr(at + 12, config.find('\n', at) - at - 12);
  std::replace(list.begin(), list.end(), ',', '\n');
  const std::vector<std::string> listed = Lines(list);
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int call = 0; call < kCallsEach; ++call) {
      const std::string name = "Set" + std::to_string(writer) + "x" + std::to_string(call);
      EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name << " in " << config;
    }
  }
}

TEST(VellixConcurrencyTest, SetsCreatedAtOnceBesideReadersAreAllListed) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  CreateSetsAtOnceAndExpectEachListed(home);
}

// The lock file of the configuration was made by another user (a vellix run with sudo) and may
// be read but not written: the writers still take the lock, and no created set is lost.
TEST(VellixConcurrencyTest, SetsCreatedAtOnceWithALockFileOfAnotherUserAreAllListed) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  ASSERT_EQ(::chmod((home.ConfigFile() + ".lock").c_str(), 0444), 0);
  std::string why;
  if (!RunWithoutFilePrivileges([&] { CreateSetsAtOnceAndExpectEachListed(home); }, &why)) {
    GTEST_SKIP() << why;
  }
}

// A lock file that cannot be opened at all (mode 000): a create that would list its set fails
// with a message that names the lock file, rather than list it without the lock; a command that
// changes nothing in the configuration runs as ever.
TEST(VellixConcurrencyTest, ALockFileThatCannotBeOpenedFailsTheCreateNamingIt) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  const std::string lock = home.ConfigFile() + ".lock";
  ASSERT_EQ(::chmod(lock.c_str(), 0), 0);
  const std::string before = ReadFile(home.ConfigFile());
  CommandResult create, sets;
  std::string why;
  if (!RunWithoutFilePrivileges(
          [&] {
            create = home.Run({"create", "Sermons"});
            sets = home.Run({"sets"});
          },
          &why)) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(create.status, kFailure);
  EXPECT_EQ(create.err,
            "Error: The note set \"Sermons\" was not made: the configuration file's lock could "
            "not be had: Cannot open the lock file " +
                lock +
                ": Permission denied\nvellix create: the note set \"Sermons\" was not made\n");
  EXPECT_EQ(ReadFile(home.ConfigFile()), before);
  EXPECT_FALSE(std::filesystem::exists(home.NotesFolder() + "/Sermons"))
      << "nothing is made without the lock";
  EXPECT_EQ(sets.status, kSuccess) << sets.err;
}

TEST(VellixConcurrencyTest, NotesSavedAtOnceToOneSetAreAllThereInSaveOrder) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  // Every note starts at Genesis 1:1 and ends at a verse of its own.
  const auto reference = [](int writer, int call) {
    return "Gen 1:1-" + std::to_string(2 + writer * kCallsEach + call);
  };
  RunAtOnce(
      [&](int writer, int call) {
        const CommandResult result = home.Run({"add", "MYN", reference(writer, call), "a note"});
        EXPECT_EQ(result.status, kSuccess) << reference(writer, call) << ": " << result.err;
      },
      [&] {
        home.Run({"notes", "Gen 1:1"});
      });
  const CommandResult notes = home.Run({"notes", "Gen 1:1"});
  ASSERT_EQ(notes.status, kSuccess) << notes.err;
  const std::vector<std::string> lines = Lines(notes.out);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kWriters * kCallsEach)) << notes.out;
  // Each writer saved its notes one after the other, each wider than the one before; the wider
  // passage is listed first, so from the end of the list they come in that order.
  std::map<int, int> nextOf;
  for (auto each = lines.rbegin(); each != lines.rend(); ++each) {
    const std::string& line = *each;
    const int end = std::stoi(line.substr(line.rfind('-') + 1)) - 2;
    EXPECT_EQ(end % kCallsEach, nextOf[end / kCallsEach]++) << notes.out;
  }
}

// An add waiting for its text (here in the editor) while another add of the passage runs: the one
// that saves first wins, the other overwrites nothing and keeps its text in a file.
TEST(VellixConcurrencyTest, TwoAddsOfOnePassageNeverBothSucceed) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  const std::string editor = home.File("editor.sh");
  const std::string inner = home.File("inner");
  WriteFile(editor, "#!/bin/sh\nfor last; do :; done\n'" + std::string(VELLIX_BINARY) +
                        "' add MYN 'Gen 1:1' 'added meanwhile' > '" + inner +
                        "' 2>&1\nprintf 'typed\\n' > \"$last\"\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  RunOptions options;
  options.inputOnTerminal = true;
  options.environment = {"EDITOR=" + editor};
  const CommandResult outer = home.Run({"add", "MYN", "Gen 1:1"}, options);
  EXPECT_EQ(ReadFile(inner), "Added the note on Genesis 1:1 in MYN.\n");
  EXPECT_EQ(outer.status, kFailure) << outer.out;
  EXPECT_EQ(outer.out, "");
  const std::string mark =
      "another command added the note on Genesis 1:1 in MYN meanwhile; it "
      "was left as it is, nothing was saved; the text is kept in \"";
  const std::size_t at = outer.err.find(mark);
  ASSERT_NE(at, std::string::npos) << outer.err;
  const std::size_t start = at + mark.size();
  EXPECT_EQ(ReadFile(outer.err.substr(start, outer.err.find('"', start) - start)), "typed");
  EXPECT_EQ(home.Run({"show", "MYN", "Gen 1:1"}).out, "added meanwhile\n");

  // Adds started together, each verse by every writer: one add of each verse saves, and the
  // note is its text.
  std::vector<std::vector<int>> status(kWriters, std::vector<int>(kCallsEach, -1));
  const auto verse = [](int call) { return "Gen 2:" + std::to_string(call + 1); };
  RunAtOnce(
      [&](int writer, int call) {
        status[writer][call] =
            home.Run({"add", "MYN", verse(call), "writer " + std::to_string(writer)}).status;
      },
      [] {});
  for (int call = 0; call < kCallsEach; ++call) {
    int winner = -1;
    for (int writer = 0; writer < kWriters; ++writer) {
      if (status[writer][call] == kSuccess) {
        EXPECT_EQ(winner, -1) << verse(call) << " added by writers " << winner << " and " << writer;
        winner = writer;
      } else {
        EXPECT_EQ(status[writer][call], kFailure) << verse(call);
      }
    }
    ASSERT_NE(winner, -1) << verse(call);
    EXPECT_EQ(home.Run({"show", "MYN", verse(call)}).out,
              "writer " + std::to_string(winner) + "\n");
  }
}

// What a create killed after it made the file and before it listed it leaves behind (a note set
// in the notes folder that the configuration does not list, made here through a second
// configuration of the same folder): the next create of that name lists the set as it is, and
// an empty file left by a create killed sooner is made anew.
TEST(VellixConcurrencyTest, ASetLeftByAKilledCreateIsListedByTheNextOne) {
  VellixTestHome home;
  ASSERT_EQ(home.Run({"sets"}).status, kSuccess);
  const std::string other = home.File("other.ini");
  WriteFile(other, "[Path]\nNotes=" + home.NotesFolder() + "\n[Annotation Files]\nNotesToView=\n");
  ASSERT_EQ(home.Run({"--config", other, "create", "Sermons"}).status, kSuccess);
  const std::string made = home.NotesFolder() + "/Sermons";
  ASSERT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(ReadFile(home.ConfigFile()).find("Sermons"), std::string::npos);
  CommandResult result = home.Run({"sets"});
  EXPECT_EQ(result.status, kSuccess);
  EXPECT_EQ(result.err,
            "vellix sets: \"Sermons\" is in the notes folder but not open; vellix open Sermons "
            "opens it\n");

  result = home.Run({"create", "Sermons"});
  EXPECT_EQ(result.status, kSuccess) << result.err;
  EXPECT_EQ(result.out,
            "Listed the note set Sermons, which was in the notes folder but not in the "
            "configuration, with code SER.\n");
  EXPECT_NE(ReadFile(home.ConfigFile()).find("NotesToView=MyNotes,Sermons\n"), std::string::npos);
  EXPECT_EQ(home.Run({"sets"}).err, "") << "listed now";
  result = home.Run({"create", "Sermons"});
  EXPECT_EQ(result.status, kFailure) << "listed now, it is there already";

  WriteFile(home.NotesFolder() + "/Empty", "");
  result = home.Run({"create", "Empty"});
  EXPECT_EQ(result.status, kSuccess) << result.err;
  EXPECT_EQ(result.out, "Created the note set Empty with code EMP.\n");
  WriteFile(home.NotesFolder() + "/Junk", "not a note set");
  result = home.Run({"create", "Junk"});
  EXPECT_EQ(result.status, kFailure);
  EXPECT_NE(result.err.find("that is no note set with a code; nothing was made or listed"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(home.NotesFolder() + "/Junk"), "not a note set");
}

}  // namespace
}  // namespace vellix::cli::testing
