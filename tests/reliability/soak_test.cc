// Eight processes on one user's notes for a bounded time: four vellix command loops (add, rm,
// create, notes, search), two long-lived hosts saving and deleting through the C interface, two
// readers listing and reading. At the end every save reported done is there, every delete
// reported done is gone, the notes of a verse are listed in save order, the configuration lists
// every set reported created, and no call was refused: writers take their turns, so none waits
// out its wait ("database is locked"). VELLIX_SOAK_SECONDS sets the time (default 20).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "figure_file.h"
#include "indexlib/note_file_contents.h"
#include "range_entry_model.h"
#include "support/child_process.h"
#include "support/fake_host.h"
#include "support/note_set_folder.h"
#include "support/scratch_folder.h"

namespace vellix {
namespace {

constexpr int kCommandLoops = 4;
constexpr int kHosts = 2;
constexpr int kReaders = 2;
constexpr int kWriters = kCommandLoops + kHosts;

int SoakSeconds() {
  const char* text = std::getenv("VELLIX_SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 20;
}

// The i-th note of writer w: from Genesis 1:1 to a verse of its own, so every note lies under
// Genesis 1:1, no two notes share a key, and none is saved twice.
Passage PassageOf(int writer, int i) {
  return PassageBetween(1, static_cast<std::uint16_t>(2 + writer + kWriters * i));
}
// Which writer's which note a passage's last verse names.
std::pair<int, int> WriterAndNoteOf(std::uint16_t lastVerse) {
  return {(lastVerse - 2) % kWriters, (lastVerse - 2) / kWriters};
}

bool Holds(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// One run of vellix with the home's variables; its exit status and standard error.
struct VellixRun {
  int status = -1;
  std::string err;
};
VellixRun RunVellix(const std::vector<std::string>& environment, const std::string& scratch,
                    std::vector<std::string> args) {
  std::string program = VELLIX_BINARY;
  args.insert(args.begin(), program);
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string errPath = scratch + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  VellixRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.err = ReadFile(errPath);
  return run;
}

// What a writer reported: the notes it saved and deleted (by number), the sets it created, in the
// order reported done; and the refusals it met.
struct WriterLog {
  std::vector<int> saved;
  std::set<int> deleted;
  std::vector<std::string> created;
  int calls = 0;
  int busy = 0;
  int busyWrites = 0;                 // of them, calls that write
  int writes = 0;                     // calls that change the notes or the sets (add, rm, create)
  std::int64_t longestWrite = 0;      // the longest of them, in milliseconds
  std::vector<std::string> failures;  // anything but a busy refusal
};

// A host's report: (milliseconds << 32) | (note << 3) | (delete << 2) | outcome; outcome 0 done,
// 1 busy, 2 failed; the milliseconds the call took.
constexpr std::uint64_t kDone = 0, kBusy = 1, kFailed = 2;

std::int64_t MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Counts the boxes a child host is shown: busy ones apart.
struct BoxCount {
  int busy = 0;
  int other = 0;
  std::string others;  // the texts of the other boxes
};
int CountBox(void* user, VxWindow, const char* text, const char*, unsigned) {
  auto* count = static_cast<BoxCount*>(user);
  if (text != nullptr && Holds(text, "locked")) {
    ++count->busy;
  } else {
    ++count->other;
    count->others += std::string(text == nullptr ? "" : text) + "\n";
  }
  return IDOK;
}

// A long-lived host: opens the sets once, then saves its notes and deletes every third one it
// saved, until the deadline.
int RunHost(const std::string& config, int writer, std::chrono::steady_clock::time_point deadline,
            const std::string& boxFile, const ChildProcess::Channel& channel) {
  FakeHost host;
  BoxCount boxes;
  VxSetMessageBoxHandler(CountBox, &boxes);
  INITDATABASE(config.c_str(), host.Window());
  if (OPENFILES(host.Window()) == 0) return 2;
  bool lastSaved = false;  // the save of note i - 1 was done: only then is it deleted
  for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
    const bool remove = i % 3 == 2;
    const int note = remove ? i - 1 : i;
    if (remove && !lastSaved) continue;
    const std::string request = "MYN " + PassageOf(writer, note).reference;
    boxes = BoxCount();
    const auto start = std::chrono::steady_clock::now();
    const std::uint16_t result =
        remove ? DELETENOTE(request.c_str())
               : SAVENOTE(request.c_str(),
                          ("w" + std::to_string(writer) + " note " + std::to_string(note)).c_str());
    const auto millis = static_cast<std::uint64_t>(MillisSince(start));
    if (boxes.other != 0) {
      std::ofstream(boxFile, std::ios::app) << "note " << note << ": " << boxes.others;
    }
    const std::uint64_t outcome = result == 1 && boxes.busy + boxes.other == 0 ? kDone
                                  : boxes.other == 0 && boxes.busy > 0         ? kBusy
                                                                               : kFailed;
    lastSaved = !remove && outcome == kDone;
    if (!channel.Report(millis << 32 | static_cast<std::uint64_t>(note) << 3 | (remove ? 4u : 0u) |
                        outcome)) {
      return 3;
    }
  }
  CLOSEFILES(0);
  return 0;
}

// A reader: lists Genesis 1:1 and reads a note, until the deadline; reports its calls.
int RunReader(const std::string& config, std::chrono::steady_clock::time_point deadline,
              const ChildProcess::Channel& channel) {
  FakeHost host;
  BoxCount boxes;
  VxSetMessageBoxHandler(CountBox, &boxes);
  INITDATABASE(config.c_str(), host.Window());
  if (OPENFILES(host.Window()) == 0) return 2;
  const NoteQueryRecord genesis1v1{0, 1, 1, 1};
  std::uint64_t calls = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    VxGlobalFree(GETNOTELIST(&genesis1v1));
    std::uint16_t zero = 0, flag = 0;
    VxGlobalFree(GETNOTE(("MYN " + PassageOf(kCommandLoops, 0).reference).c_str(), &zero, &flag));
    calls += 2;
  }
  CLOSEFILES(0);
  channel.Report(calls);
  channel.Report(static_cast<std::uint64_t>(boxes.busy));
  return boxes.other == 0 ? 0 : 4;
}

TEST(SoakTest, EightProcessesOnOneUsersNotesLoseNothing) {
  ScratchFolder home;
  const std::vector<std::string> environment = {
      "HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path("config"),
      "XDG_DATA_HOME=" + home.Path("data"), "PATH=/usr/bin:/bin"};
  const std::string config = home.Path("config/vellix/vellix.ini");
  const std::string noteFile = home.Path("data/vellix/notes/MyNotes");
  std::filesystem::create_directory(home.Path("run"));
  ASSERT_EQ(RunVellix(environment, home.Path("run"), {"sets"}).status, 0) << "the first run";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SoakSeconds());

  // The children first, before this process has threads.
  std::vector<std::unique_ptr<ChildProcess>> hosts, readers;
  for (int h = 0; h < kHosts; ++h) {
    hosts.push_back(std::make_unique<ChildProcess>([&, h](const ChildProcess::Channel& channel) {
      return RunHost(config, kCommandLoops + h, deadline, home.Path("run/host" + std::to_string(h)),
                     channel);
    }));
  }
  for (int r = 0; r < kReaders; ++r) {
    readers.push_back(std::make_unique<ChildProcess>([&](const ChildProcess::Channel& channel) {
      return RunReader(config, deadline, channel);
    }));
  }

  std::vector<WriterLog> logs(kWriters);
  std::vector<std::thread> loops;
  for (int w = 0; w < kCommandLoops; ++w) {
    const std::string scratch = home.Path("run/" + std::to_string(w));
    std::filesystem::create_directory(scratch);
    loops.emplace_back([&, w, scratch] {
      WriterLog& log = logs[w];
      // Runs vellix with args and records its outcome; true when it did what it was asked.
      const auto record = [&](std::vector<std::string> args) {
        const std::string what = args.front();
        const bool writes = what == "add" || what == "rm" || what == "create";
        const auto start = std::chrono::steady_clock::now();
        const VellixRun run = RunVellix(environment, scratch, std::move(args));
        ++log.calls;
        if (writes) {
          ++log.writes;
          log.longestWrite = std::max(log.longestWrite, MillisSince(start));
        }
        if (run.status == 0 || (run.status == 1 && what != "add" && what != "rm")) return true;
        if (Holds(run.err, "database is locked")) {
          ++log.busy;
          if (writes) ++log.busyWrites;
        } else {
          log.failures.push_back(what + ": " + run.err);
        }
        return false;
      };
      int next = 0;
      for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
        switch (step % 5) {
          case 0:
          case 2: {
            const int note = next++;
            if (record({"add", "MYN", PassageOf(w, note).reference,
                        "w" + std::to_string(w) + " note " + std::to_string(note)})) {
              log.saved.push_back(note);
            }
            break;
          }
          case 1: {
            if (log.saved.empty()) break;
            const int note = log.saved[log.saved.size() / 2];
            if (log.deleted.count(note) != 0) break;
            if (record({"rm", "MYN", PassageOf(w, note).reference})) {
              log.deleted.insert(note);
            }
            break;
          }
          case 3: {
            const std::string name = "Set" + std::to_string(w) + "x" + std::to_string(step);
            if (record({"create", name})) {
              log.created.push_back(name);
            }
            break;
          }
          default:
            record({step % 10 == 4 ? "notes" : "search", step % 10 == 4 ? "Gen 1:1" : "note"});
            break;
        }
      }
    });
  }
  for (std::thread& loop : loops) loop.join();

  for (int h = 0; h < kHosts; ++h) {
    WriterLog& log = logs[kCommandLoops + h];
    while (const auto report = hosts[h]->NextReport(std::chrono::seconds(30))) {
      const int note = static_cast<int>((*report & 0xFFFFFFFF) >> 3);
      const bool remove = (*report & 4) != 0;
      ++log.calls;
      ++log.writes;
      log.longestWrite = std::max(log.longestWrite, static_cast<std::int64_t>(*report >> 32));
      switch (*report & 3) {
        case kDone:
          if (remove) {
            log.deleted.insert(note);
          } else {
            log.saved.push_back(note);
          }
          break;
        case kBusy:
          ++log.busy;
          ++log.busyWrites;
          break;
        default:
          log.failures.push_back("host call on note " + std::to_string(note) + ": " +
                                 ReadFile(home.Path("run/host" + std::to_string(h))));
      }
    }
    EXPECT_EQ(hosts[h]->Wait(), 0) << "host " << h;
  }
  int readerCalls = 0, readerBusy = 0;
  for (auto& reader : readers) {
    readerCalls += static_cast<int>(reader->NextReport(std::chrono::seconds(30)).value_or(0));
    readerBusy += static_cast<int>(reader->NextReport(std::chrono::seconds(30)).value_or(0));
    EXPECT_EQ(reader->Wait(), 0) << "a reader was shown a box other than a busy one";
  }

  // The file: sound, every note done there and every one deleted gone, its range tables as the
  // notes need, the entries under Genesis 1:1 of each writer in the order it saved them.
  NoteFileContents contents;
  std::string integrity;
  ASSERT_EQ(ReadContents(noteFile, contents, &integrity), "");
  EXPECT_EQ(integrity, "ok");
  std::map<std::uint32_t, PlannedEntries> plans;
  // Saves, deletes and creates reported done and not found so in the end.
  int losses = 0;
  int saves = 0, deletes = 0, calls = 0, creates = 0;
  // By kind of writer: vellix runs (0) and host calls (1).
  int writes[2] = {}, writesBusy[2] = {}, otherBusy = 0;
  std::int64_t longestWrite[2] = {};
  for (int w = 0; w < kWriters; ++w) {
    const WriterLog& log = logs[w];
    for (const std::string& failure : log.failures)
      ADD_FAILURE() << "writer " << w << ": " << failure;
    for (const int note : log.saved) {
      const std::uint32_t key = KeyOf(PassageOf(w, note));
      plans[key] = PlannedEntriesOf(PassageOf(w, note));
      const bool kept = contents.notes.count(key) == (log.deleted.count(note) != 0 ? 0u : 1u);
      EXPECT_TRUE(kept) << "writer " << w << ", note " << note;
      losses += kept ? 0 : 1;
    }
    saves += static_cast<int>(log.saved.size());
    deletes += static_cast<int>(log.deleted.size());
    calls += log.calls;
    const int kind = w < kCommandLoops ? 0 : 1;
    writes[kind] += log.writes;
    writesBusy[kind] += log.busyWrites;
    otherBusy += log.busy - log.busyWrites;
    longestWrite[kind] = std::max(longestWrite[kind], log.longestWrite);
    creates += static_cast<int>(log.created.size());
  }
  for (const std::string& fault : RangeTableFaults(contents, plans)) ADD_FAILURE() << fault;
  for (const std::string& fault : HistoryFaults(contents)) ADD_FAILURE() << fault;
  // The history of each note: its versions in the order they were made, whichever process made
  // them: the save ("1 " and nothing replaced), then for a deleted note the delete of that text.
  std::map<std::uint32_t, std::vector<std::string>> historyOf;
  for (const std::string& entry : contents.history) {
    const std::size_t blank = entry.find(' ');
    historyOf[static_cast<std::uint32_t>(std::stoul(entry.substr(0, blank)))].push_back(
        entry.substr(blank + 1));
  }
  for (int w = 0; w < kWriters; ++w) {
    for (const int note : logs[w].saved) {
      const std::string text = "w" + std::to_string(w) + " note " + std::to_string(note);
      std::vector<std::string> expected = {"1 "};
      if (logs[w].deleted.count(note) != 0) expected.push_back("3 " + text + '\0');
      EXPECT_EQ(historyOf[KeyOf(PassageOf(w, note))], expected)
          << "writer " << w << ", note " << note;
    }
  }
  std::map<int, int> lastOf;
  for (const auto& [entry, data] : contents.rangeTable) {
    if (entry.first != 1 || data.size() != 4) continue;
    const std::uint16_t last = static_cast<std::uint16_t>(static_cast<unsigned char>(data[2]) |
                                                          static_cast<unsigned char>(data[3]) << 8);
    const auto [writer, note] = WriterAndNoteOf(last);
    EXPECT_GT(note, lastOf.count(writer) ? lastOf[writer] : -1) << "writer " << writer;
    lastOf[writer] = note;
  }
  // The configuration lists every set reported created.
  const std::string text = ReadFile(config);
  for (const WriterLog& log : logs) {
    for (const std::string& name : log.created) {
      const bool listed =
          Holds(text, ("," + name + ",").c_str()) || Holds(text, ("," + name + "\n").c_str());
      EXPECT_TRUE(listed) << name << " is listed";
      losses += listed ? 0 : 1;
    }
  }
  EXPECT_GT(saves, kWriters) << "every writer got work done";
  const int refusals = writesBusy[0] + writesBusy[1] + otherBusy + readerBusy;
  EXPECT_EQ(refusals, 0) << writesBusy[0] << " vellix writes, " << writesBusy[1]
                         << " host writes and " << otherBusy + readerBusy
                         << " reads were refused after their wait";

  FigureFile figures("soak");
  figures.Set("seconds", SoakSeconds());
  figures.Set("processes", kCommandLoops + kHosts + kReaders);
  figures.Set("writer_calls", calls);
  figures.Set("reader_calls", readerCalls);
  figures.Set("saves_done", saves);
  figures.Set("deletes_done", deletes);
  figures.Set("sets_created", creates);
  figures.Set("busy_refusals", refusals);
  figures.Set("losses", losses);
  figures.Set("vellix_writes", writes[0]);
  figures.Set("vellix_writes_busy", writesBusy[0]);
  figures.Set("host_writes", writes[1]);
  figures.Set("host_writes_busy", writesBusy[1]);
  figures.Set("reads_busy", otherBusy + readerBusy);
  figures.Set("longest_vellix_write_ms", longestWrite[0]);
  figures.Set("longest_host_write_ms", longestWrite[1]);
  int failures = 0;
  for (const WriterLog& log : logs) failures += static_cast<int>(log.failures.size());
  figures.Set("other_failures", failures);
}

}  // namespace
}  // namespace vellix
