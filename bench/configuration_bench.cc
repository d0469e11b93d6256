// Reading a long "NotesToView" list (1 MB to 8 MB of names) from the configuration, beside the
// floor: reading the same file once, whole, in the same run. The list's cost grows as the file's
// does, so the two stay a constant factor apart at every length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "notes/note_set_configuration.h"
#include "platform/whole_file.h"

namespace vellix::bench {
namespace {

// A configuration whose list holds names up to `bytes` characters, in a folder removed at exit.
struct BenchConfiguration {
  std::string folder;
  std::string path;
  ~BenchConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const BenchConfiguration& ConfigurationOf(std::size_t bytes) {
  static std::map<std::size_t, std::unique_ptr<BenchConfiguration>> made;
  std::unique_ptr<BenchConfiguration>& slot = made[bytes];
  if (slot) return *slot;
  slot = std::make_unique<BenchConfiguration>();
  std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX").string();
  slot->folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  slot->path = slot->folder + "/host.ini";
  std::string list;
  for (int n = 0; list.size() < bytes; ++n) {
    if (!list.empty()) list += ',';
    list += "NoteSet" + std::to_string(n);
  }
  std::ofstream(slot->path) << "[Path]\nNotes=" << slot->folder
                            << "\n[Annotation Files]\nNotesToView=" << list << "\n";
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

}  // namespace
}  // namespace vellix::bench
