// The vellix commands as a user runs them: each one a new process of the built binary on a home of
// ten note sets of 5,000 notes each (VELLIX_BENCH_NOTES_PER_SET to change it), timed from start to
// exit. Beside them, in the same run, their floor: starting the binary to print --version, which
// opens no note file. vellix --version has a floor of its own, a program that links libvellixdb
// alone and prints the same line (library_version.cc): what vellix loads beyond the library shows
// as its x_floor. A search reports how many notes it passes over per second.
// Two more run on homes holding copies of the ten note sets of note_sets.h, each command beside
// its peer and its floor in turns (RunInTurns): vellix notes of a verse on the sets of 50,000
// notes a file beside vellix --version, and vellix search of a word in one note in a hundred on
// the sets of 5,000 beside rg -i of the word through the same notes exported as Markdown (vellix
// export --markdown, a file per set). The floor of both is bare_notes_command, a new process that
// does what a correct answer needs through bare SQLite connections to the same files and prints the
// same lines (bare_notes_command.cc). Each writes what it finds to a file; the floor and rg must
// print as many lines as vellix, and the floor the same bytes.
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
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "note_sets.h"
#include "vellixdb/vellixdb.h"

namespace {

constexpr int kSets = 10;
constexpr int kFloorRounds = 30;

std::size_t NotesPerSet() {
  const char* value = std::getenv("VELLIX_BENCH_NOTES_PER_SET");
  const long notes = value == nullptr ? 0 : std::atol(value);
  return notes > 0 ? static_cast<std::size_t>(notes) : 5000;
}

// Runs the program words[0] (found through PATH when it names no folder) with the rest of words
// as its arguments and environment as its whole environment, its standard output into the file
// output (made anew), its standard input and error /dev/null; its exit status, -1 when it could
// not be run or did not exit.
int Spawn(std::vector<std::string> words, std::vector<std::string> environment,
          const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> HomeEnvironment(const std::string& folder) {
  return {"HOME=" + folder + "/home", "XDG_CONFIG_HOME=" + folder + "/config",
          "XDG_DATA_HOME=" + folder + "/data", "PATH=/usr/bin:/bin"};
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
    environment_ = HomeEnvironment(folder_);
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
    return Spawn(words, environment_);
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

// ---- The note sets of note_sets.h --------------------------------------------------------

using vellix::bench::NoteSets;
using vellix::bench::RunInTurns;

// A home whose notes folder holds copies of the ten sets of one size, each listed with vellix
// open.
class SetsHome {
 public:
  explicit SetsHome(int notesPerFile)
      : sets(vellix::bench::Sets(notesPerFile)),
        folder(vellix::bench::BenchFolder("home" + std::to_string(notesPerFile))),
        environment(HomeEnvironment(folder)) {
    const std::string notes = folder + "/data/vellix/notes";
    std::filesystem::create_directories(notes);
    std::filesystem::create_directories(folder + "/home");
    for (int f = 0; f < vellix::bench::kSetFiles; ++f) {
      std::filesystem::copy_file(sets.PathOf(f), notes + "/" + sets.Names()[f]);
      Must({"open", sets.Names()[f]});
    }
  }

  int Vellix(const std::vector<std::string>& args, const std::string& output = "/dev/null") const {
    std::vector<std::string> words = {VELLIX_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    return Spawn(words, environment, output);
  }
  int Program(const std::vector<std::string>& words, const std::string& output) const {
    return Spawn(words, environment, output);
  }
  // Exports every set as Markdown, a file per set, into a folder of its own (once); the folder.
  const std::string& Markdown() {
    if (!markdown.empty()) return markdown;
    markdown = folder + "/markdown";
    std::filesystem::create_directory(markdown);
    for (int f = 0; f < vellix::bench::kSetFiles; ++f) {
      if (Vellix({"export", "--code", sets.Codes()[f], "--markdown"},
                 markdown + "/" + sets.Names()[f] + ".md") != 0) {
        vellix::bench::Fail("vellix export --markdown failed");
      }
    }
    return markdown;
  }
  std::string Output(const std::string& name) const { return folder + "/" + name; }

 private:
  void Must(const std::vector<std::string>& args) const {
    if (Vellix(args) != 0) vellix::bench::Fail("vellix " + args.front() + " failed");
  }

  NoteSets& sets;
  std::string folder;
  std::vector<std::string> environment;
  std::string markdown;
};

SetsHome& HomeOfSets(int notesPerFile) {
  static std::map<int, std::unique_ptr<SetsHome>> homes;
  auto& home = homes[notesPerFile];
  if (!home) home = std::make_unique<SetsHome>(notesPerFile);
  return *home;
}

// The lines of a file.
long LinesOf(const std::string& path) {
  std::ifstream in(path);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Whether the two files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(first), {}) ==
         std::string(std::istreambuf_iterator<char>(second), {});
}

// After the turns: the floor's lines are vellix's.
void CheckFloorLines(benchmark::State& state, const std::string& found,
                     const std::string& bareFound) {
  if (!SameBytes(found, bareFound))
    state.SkipWithError("the floor printed other lines than vellix");
}

// Runs bare_notes_command in mode with its word in the home, into output; the lines it printed.
long RunBare(const SetsHome& home, const char* mode, const char* word, const std::string& output) {
  if (home.Program({BARE_COMMAND_BINARY, mode, word}, output) != 0) {
    vellix::bench::Fail(std::string("bare_notes_command ") + mode + " failed");
  }
  return LinesOf(output);
}

// vellix notes of a verse on 10 x 50,000 notes beside its floor and vellix --version; each
// answers the lines it wrote, one a note.
void BM_VellixNotesOfAVerseInLargeSets(benchmark::State& state) {
  SetsHome& home = HomeOfSets(vellix::bench::kLargeSets);
  constexpr const char* kVerse = "Ps 119:105";
  const std::string found = home.Output("vellix-notes.txt");
  const std::string bareFound = home.Output("bare-notes.txt");
  const auto vellixNotes = [&] {
    if (home.Vellix({"notes", kVerse}, found) != 0) vellix::bench::Fail("vellix notes failed");
    return LinesOf(found);
  };
  // vellix --version finds no notes: its turn answers the lines of a run of vellix before the
  // turns, so the counts compared are those of vellix and its floor.
  const long notes = vellixNotes();
  RunInTurns(state, {{"vellix", vellixNotes},
                     {"bare", [&] { return RunBare(home, "notes", kVerse, bareFound); }},
                     {"version", [&] {
                        if (home.Vellix({"--version"}) != 0) {
                          vellix::bench::Fail("vellix --version failed");
                        }
                        return notes;
                      }}});
  CheckFloorLines(state, found, bareFound);
  state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_VellixNotesOfAVerseInLargeSets)->UseManualTime()->Unit(benchmark::kMillisecond);

// vellix search of the rare word on 10 x 5,000 notes beside its floor and rg -i through their
// Markdown export; each answers the lines it wrote, one a note.
void BM_VellixSearchBesideRipgrep(benchmark::State& state) {
  SetsHome& home = HomeOfSets(vellix::bench::kSmallSets);
  const std::string markdown = home.Markdown();
  const std::string found = home.Output("vellix-found.txt");
  const std::string bareFound = home.Output("bare-found.txt");
  const std::string ripgrepFound = home.Output("rg-found.txt");
  if (home.Program({"rg", "--version"}, ripgrepFound) != 0) {
    state.SkipWithError("rg is not installed (scripts/install-deps --test installs ripgrep)");
    return;
  }
  RunInTurns(
      state,
      {{"vellix",
        [&] {
          if (home.Vellix({"search", vellix::bench::kRareWord}, found) != 0) {
            vellix::bench::Fail("vellix search failed");
          }
          return LinesOf(found);
        }},
       {"bare", [&] { return RunBare(home, "search", vellix::bench::kRareWord, bareFound); }},
       {"rg", [&] {
          if (home.Program({"rg", "-i", vellix::bench::kRareWord, markdown}, ripgrepFound) != 0) {
            vellix::bench::Fail("rg failed");
          }
          return LinesOf(ripgrepFound);
        }}});
  CheckFloorLines(state, found, bareFound);
  state.counters["hits"] = static_cast<double>(LinesOf(found));
}
BENCHMARK(BM_VellixSearchBesideRipgrep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
