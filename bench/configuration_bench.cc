// Reading a long "NotesToView" list (1 MB to 8 MB of names) from the configuration, beside the
// floor: reading the same file once, whole, in the same run. The list's cost grows as the file's
// does, so the two stay a constant factor apart at every length.
//
// INITDATABASE's check of a long list whose files have almost all vanished (250,000 and 1,000,000
// characters of names), beside its floor: the file read once, each name tested once, the new
// list written once. Both grow with the list, so they stay a constant factor apart.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "notes/note_set_configuration.h"
#include "platform/configuration_entries.h"
#include "platform/profile_text.h"
#include "platform/whole_file.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

// A configuration whose list holds names "NoteSet0", "NoteSet1"... up to `bytes` characters, in a
// folder removed at exit. With note files, every 100th name has a file in the notes folder and
// the others have vanished.
struct BenchConfiguration {
  std::string folder;
  std::string path;
  std::string text;
  ~BenchConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // Writes the file anew, as it was made.
  void Restore() const { std::ofstream(path, std::ios::trunc) << text; }
};

const BenchConfiguration& ConfigurationOf(std::size_t bytes, bool withNoteFiles = false) {
  static std::map<std::pair<std::size_t, bool>, std::unique_ptr<BenchConfiguration>> made;
  std::unique_ptr<BenchConfiguration>& slot = made[{bytes, withNoteFiles}];
  if (slot) return *slot;
  slot = std::make_unique<BenchConfiguration>();
  std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX").string();
  slot->folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  slot->path = slot->folder + "/host.ini";
  const std::string notes = slot->folder + "/notes";
  std::filesystem::create_directory(notes);
  std::string list;
  for (int n = 0; list.size() < bytes; ++n) {
    const std::string name = "NoteSet" + std::to_string(n);
    if (!list.empty()) list += ',';
    list += name;
    if (withNoteFiles && n % 100 == 0) std::ofstream(notes + "/" + name).flush();
  }
  // Every name looked up once, so that no workload pays for the system's first look-up.
  for (const std::string_view name : SplitNoteFileList(list)) {
    struct stat status;
    ::stat((notes + "/" + std::string(name)).c_str(), &status);
  }
  slot->text = "[Path]\nNotes=" + notes + "\n[Annotation Files]\nNotesToView=" + list + "\n";
  slot->Restore();
  return *slot;
}

void BM_ReadNotesToView(benchmark::State& state) {
  const BenchConfiguration& file = ConfigurationOf(static_cast<std::size_t>(state.range(0)));
  NoteSetConfiguration configuration;
  if (!configuration.Load(file.path, 0).ok()) state.SkipWithError("cannot load");
  for (auto _ : state) benchmark::DoNotOptimize(configuration.ReadNotesToView());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadNotesToView)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

// The floor: the file read once, whole, as the list's reading must at least.
void BM_ReadConfigurationFileOnceFloor(benchmark::State& state) {
  const BenchConfiguration& file = ConfigurationOf(static_cast<std::size_t>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    if (!ReadWholeFile(file.path, text).ok()) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadConfigurationFileOnceFloor)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_InitDatabaseDropsVanishedSets(benchmark::State& state) {
  const BenchConfiguration& file = ConfigurationOf(static_cast<std::size_t>(state.range(0)), true);
  BenchHost host;
  for (auto _ : state) {
    state.PauseTiming();
    file.Restore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(INITDATABASE(file.path.c_str(), host.Window()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_InitDatabaseDropsVanishedSets)
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The floor: the file read once, each name tested once, the list of those that stay written into
// the text and the file replaced once, as the check must at least.
void BM_DropVanishedSetsFloor(benchmark::State& state) {
  const BenchConfiguration& file = ConfigurationOf(static_cast<std::size_t>(state.range(0)), true);
  std::string text;
  for (auto _ : state) {
    state.PauseTiming();
    file.Restore();
    state.ResumeTiming();
    if (!ReadWholeFile(file.path, text).ok()) state.SkipWithError("cannot read");
    const std::string notes(
        FindProfileValue(text, kNotesFolderEntry.section, kNotesFolderEntry.key).value_or(""));
    std::vector<std::string_view> kept;
    std::string path;
    for (const std::string_view name :
         SplitNoteFileList(FindProfileValue(text, kNotesToViewEntry.section, kNotesToViewEntry.key)
                               .value_or(""))) {
      path.assign(notes).append("/").append(name);
      struct stat status;
      if (::stat(path.c_str(), &status) == 0) kept.push_back(name);
    }
    const std::string written = WithProfileValue(text, kNotesToViewEntry.section,
                                                 kNotesToViewEntry.key, JoinNoteFileList(kept));
    if (!ReplaceFileAtomically(file.path, written).ok()) state.SkipWithError("cannot write");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DropVanishedSetsFloor)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellix::bench
