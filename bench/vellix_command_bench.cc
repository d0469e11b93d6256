// The vellix commands as a user runs them: each one a new process of the built binary on a home of
// ten note sets of 5,000 notes each (VELLIX_BENCH_NOTES_PER_SET to change it), timed from start to
// exit. Beside them, in the same run, their floor: starting the binary to print --version, which
// opens no note file. vellix --version has a floor of its own, a program that links libvellixdb
// alone and prints the same line (library_version.cc): what vellix loads beyond the library shows
// as its x_floor. A search reports how many notes it passes over per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

extern char** environ;

namespace {

constexpr int kSets = 10;
constexpr int kFloorRounds = 30;

std::size_t NotesPerSet() {
  const char* value = std::getenv("VELLIX_BENCH_NOTES_PER_SET");
  const long notes = value == nullptr ? 0 : std::atol(value);
  return notes > 0 ? static_cast<std::size_t>(notes) : 5000;
}

class CommandHome {
 public:
  CommandHome() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vellix-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    folder_ = pattern;
    std::filesystem::create_directory(folder_ + "/home");
    environment_ = {"HOME=" + folder_ + "/home", "XDG_CONFIG_HOME=" + folder_ + "/config",
                    "XDG_DATA_HOME=" + folder_ + "/data", "PATH=/usr/bin:/bin"};
    Seed();
  }
  ~CommandHome() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Runs vellix with args, its output thrown away; its exit status.
  int Run(const std::vector<std::string>& args) const { return Run(VELLIX_BINARY, args); }
  // Runs binary with args in this home, likewise.
  int Run(const char* binary, const std::vector<std::string>& args) const {
    std::vector<std::string> words = {binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment_;
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::size_t Notes() const { return notes_; }

 private:
  // One set of notes on verses from Genesis 1:1 on, imported once; the other nine are copies of
  // its file, each opened and given a code of its own.
  void Seed() {
    const std::string file = folder_ + "/notes.jsonl";
    {
      std::ofstream out(file);
      for (uint16_t book = 1; NUMOFCHAPTERS(book) != 0 && notes_ < NotesPerSet(); ++book) {
        char name[256] = {};
        GET_BOOK(name, 255, book);
        for (uint16_t chapter = 1; chapter <= NUMOFCHAPTERS(book) && notes_ < NotesPerSet();
             ++chapter) {
          for (uint16_t verse = 1; verse <= NUMOFVERSES(book, chapter) && notes_ < NotesPerSet();
               ++verse, ++notes_) {
            out << R"({"code":"MYN","ref":")" << name << ' ' << chapter << ':' << verse
                << R"(","text":"note )" << notes_ << " on grace and faith\"}\n";
          }
        }
      }
    }
    Must({"import", file});
    const std::string notesFolder = folder_ + "/data/vellix/notes";
    for (int set = 2; set <= kSets; ++set) {
      const std::string name = "Set" + std::to_string(set);
      std::filesystem::copy_file(notesFolder + "/MyNotes", notesFolder + "/" + name);
      Must({"open", name});
      Must({"recode", name, (set < 10 ? "S0" : "S") + std::to_string(set)});
    }
  }

  void Must(const std::vector<std::string>& args) const {
    if (Run(args) != 0) {
      std::fprintf(stderr, "vellix %s failed while the benchmark home was made\n",
                   args.front().c_str());
      std::exit(1);
    }
  }

  std::string folder_;
  std::vector<std::string> environment_;
  std::size_t notes_ = 0;
};

const CommandHome& Home() {
  static const CommandHome home;
  return home;
}

double Seconds(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The mean time in milliseconds from start to exit of kFloorRounds runs of binary with args.
double MeanMillis(const char* binary, const std::vector<std::string>& args) {
  const CommandHome& home = Home();
  const auto begin = std::chrono::steady_clock::now();
  for (int round = 0; round < kFloorRounds; ++round) home.Run(binary, args);
  return Seconds(begin) * 1e3 / kFloorRounds;
}

// The floor of the commands: starting vellix to print --version.
double CommandFloorMillis() {
  static const double floor = MeanMillis(VELLIX_BINARY, {"--version"});
  return floor;
}

// The floor of vellix --version: starting a program that links the library alone to print it.
double VersionFloorMillis() {
  static const double floor = MeanMillis(VERSION_FLOOR_BINARY, {});
  return floor;
}

void RunProgram(benchmark::State& state, const char* binary, const std::vector<std::string>& args,
                bool search, double floor) {
  const CommandHome& home = Home();
  double spent = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const int status = home.Run(binary, args);
    const double took = Seconds(begin);
    // 1 is an answer too: nothing found.
    if (status != 0 && status != 1) state.SkipWithError("the command failed");
    spent += took;
    state.SetIterationTime(took);
  }
  const double perRun = spent * 1e3 / static_cast<double>(state.iterations());
  state.counters["ms_per_run"] = perRun;
  state.counters["floor_ms"] = floor;
  state.counters["x_floor"] = perRun / floor;
  if (search) {
    const bool oneSet = args.size() > 1 && args[1] == "--code";
    const double notes = static_cast<double>(home.Notes()) * (oneSet ? 1 : kSets);
    state.counters["notes_per_s"] = benchmark::Counter(
        notes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& args, bool search) {
  RunProgram(state, VELLIX_BINARY, args, search, CommandFloorMillis());
}

void BM_LibraryVersionFloor(benchmark::State& state) {
  RunProgram(state, VERSION_FLOOR_BINARY, {}, false, VersionFloorMillis());
}
BENCHMARK(BM_LibraryVersionFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VellixVersion(benchmark::State& state) {
  RunProgram(state, VELLIX_BINARY, {"--version"}, false, VersionFloorMillis());
}
BENCHMARK(BM_VellixVersion)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Command {
  const char* name;
  std::vector<std::string> args;
  bool search;
};

const Command kCommands[] = {
    {"BM_VellixSets", {"sets"}, false},
    {"BM_VellixShow", {"show", "S05", "Gen 1:1"}, false},
    {"BM_VellixNotesOfAVerse", {"notes", "Gen 1:1"}, false},
    {"BM_VellixAddReplace", {"add", "--replace", "S05", "Gen 1:2", "again"}, false},
    {"BM_VellixRef", {"ref", "Matt 5-7"}, false},
    {"BM_VellixNotesOfAChapter", {"notes", "Gen 1"}, false},
    {"BM_VellixExportOneSet", {"export", "--code", "S05"}, true},
    {"BM_VellixExportPassage", {"export", "--passage", "Gen 1"}, false},
    {"BM_VellixSearchPassage", {"search", "--passage", "Gen 1", "nowhere"}, false},
    {"BM_VellixSearchOneSet", {"search", "--code", "S05", "nowhere"}, true},
    {"BM_VellixSearchAllSets", {"search", "nowhere"}, true},
    // The same search through VxSearchNotes, with the whole canon as its passage.
    {"BM_VellixSearchAllSetsInTheCanon", {"search", "--passage", "Gen-Rev", "nowhere"}, true},
};

const bool kRegistered = [] {
  for (const Command& command : kCommands) {
    benchmark::RegisterBenchmark(
        command.name,
        [&command](benchmark::State& state) { RunCommand(state, command.args, command.search); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
