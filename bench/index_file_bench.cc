// Finding a note (index 1) and a range-table entry (index 2) in files of 1,000 and 100,000 entries,
// each inside a read scope, beside the floor: a bare prepared SQLite point lookup of the same rows
// inside one read transaction, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "indexlib/index_file.h"

namespace vellix::bench {
namespace {

constexpr IndexDescriptor kIndexes[] = {{1, 5, 0}, {2, 10, 0}, {3, 10, 0}, {0, 0, 0}};
constexpr int kFindsPerScope = 1000;
constexpr std::uint32_t kBufferSize = 30000;  // the read block callers read notes into

// A note file of `entries` notes and as many range-table entries, in a folder removed at exit,
// and the keys of both in a shuffled order for the lookups.
struct BenchFile {
  std::string folder;
  std::string path;
  std::vector<std::array<unsigned char, 4>> noteKeys;
  std::vector<std::array<unsigned char, 2>> verseKeys;

  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const BenchFile& FileOf(std::int64_t entries) {
  static std::map<std::int64_t, std::unique_ptr<BenchFile>> files;
  auto& made = files[entries];
  if (made) return *made;
  made = std::make_unique<BenchFile>();
  std::string pattern = (std::filesystem::temp_directory_path() / "vellix-bench-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  made->folder = pattern;
  made->path = pattern + "/bench.vxn";
  IndexFile file;
  if (file.create(made->path, 'S', 1, kIndexes) != kIndexOk) std::abort();
  WriteScope scope(file);
  const std::string text =
      "A note of the length notes often have, a line or two of text." + std::string(1, '\0');
  for (std::int64_t i = 0; i < entries; ++i) {
    // Multiplying by an odd number is a bijection of 32-bit values: distinct, spread keys.
    const auto key = static_cast<std::uint32_t>(i * 2654435761u);
    const std::array<unsigned char, 4> keyBytes = {
        static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
        static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
    const auto verse = static_cast<std::uint16_t>(1 + i % 31102);
    const std::array<unsigned char, 2> verseBytes = {static_cast<unsigned char>(verse),
                                                     static_cast<unsigned char>(verse >> 8)};
    if (file.csave(1, keyBytes.data(), 0, text.data(), text.size()) != kIndexOk) std::abort();
    file.prepadd();
    if (file.add(2, verseBytes.data(), file.currentRef(), keyBytes.data(), 4) != kIndexOk) {
      std::abort();
    }
    made->noteKeys.push_back(keyBytes);
    if (i < 31102) made->verseKeys.push_back(verseBytes);
  }
  if (!scope.Commit().ok()) std::abort();
  std::mt19937 random(5);
  std::shuffle(made->noteKeys.begin(), made->noteKeys.end(), random);
  std::shuffle(made->verseKeys.begin(), made->verseKeys.end(), random);
  return *made;
}

// The keys of one index, as the lookups take them.
template <typename Key>
const void* KeyAt(const std::vector<Key>& keys, std::size_t i) {
  return keys[i % keys.size()].data();
}

// The floor: a connection opened as the library opens its own, one prepared point lookup with
// its data copied out, kFindsPerScope of them per read transaction.
class BareLookup {
 public:
  BareLookup(const std::string& path, int index) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const char* sql = index == 1
                          ? "SELECT data FROM note_records WHERE key = ?1"
                          : "SELECT data FROM range_table WHERE key = ?1 ORDER BY ref LIMIT 1";
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  }
  ~BareLookup() {
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  BareLookup(const BareLookup&) = delete;
  BareLookup& operator=(const BareLookup&) = delete;

  void Scope(const BenchFile& file, int index, std::size_t& next, char* buffer) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kFindsPerScope; ++i, ++next) {
      const auto* key = static_cast<const unsigned char*>(index == 1 ? KeyAt(file.noteKeys, next)
                                                                     : KeyAt(file.verseKeys, next));
      const std::int64_t value =
          index == 1 ? key[0] | key[1] << 8 | key[2] << 16 | std::int64_t{key[3]} << 24
                     : key[0] | key[1] << 8;
      sqlite3_bind_int64(stmt, 1, value);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const void* data = sqlite3_column_blob(stmt, 0);
        const int length = sqlite3_column_bytes(stmt, 0);
        std::memcpy(buffer, data, std::min<std::size_t>(kBufferSize, length));
      }
      sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
};

void LibraryScope(IndexFile& file, const BenchFile& data, int index, std::size_t& next,
                  char* buffer) {
  ReadScope scope(file);
  for (int i = 0; i < kFindsPerScope; ++i, ++next) {
    const void* key = index == 1 ? KeyAt(data.noteKeys, next) : KeyAt(data.verseKeys, next);
    benchmark::DoNotOptimize(file.find(index, key, 0, buffer, index == 1 ? kBufferSize : 4));
  }
}

// Arguments: index, entries. Each iteration runs one read scope of the library's finds and one
// read transaction of the floor's lookups of the same keys, timed apart, so both see the same
// machine load and caches.
void BM_IndexFileFind(benchmark::State& state) {
  const auto index = static_cast<int>(state.range(0));
  const BenchFile& data = FileOf(state.range(1));
  IndexFile file;
  if (file.open(data.path, 'S', 2, kIndexes) != kIndexOk) {
    state.SkipWithError(file.lastError().message().c_str());
    return;
  }
  BareLookup bare(data.path, index);
  std::vector<char> buffer(kBufferSize);
  std::size_t next = 0;
  std::size_t nextBare = 0;
  std::chrono::duration<double, std::nano> library{0};
  std::chrono::duration<double, std::nano> floor{0};
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    LibraryScope(file, data, index, next, buffer.data());
    const auto middle = std::chrono::steady_clock::now();
    bare.Scope(data, index, nextBare, buffer.data());
    library += middle - begin;
    floor += std::chrono::steady_clock::now() - middle;
  }
  const double finds = static_cast<double>(state.iterations()) * kFindsPerScope;
  state.SetItemsProcessed(static_cast<std::int64_t>(finds));
  state.counters["ns_per_find"] = library.count() / finds;
  state.counters["floor_ns_per_find"] = floor.count() / finds;
  state.counters["x_floor"] = library.count() / floor.count();
}

// Opening reads the largest record reference of the range tables once.
void BM_IndexFileOpen(benchmark::State& state) {
  const BenchFile& data = FileOf(state.range(0));
  for (auto _ : state) {
    IndexFile file;
    benchmark::DoNotOptimize(file.open(data.path, 'S', 2, kIndexes));
  }
}

BENCHMARK(BM_IndexFileFind)->ArgsProduct({{1, 2}, {1000, 100000}});
BENCHMARK(BM_IndexFileOpen)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace vellix::bench
