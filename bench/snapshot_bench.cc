// VxSnapshotNoteFile of the first note file of the sets of 5,000 and of 50,000 notes a file
// (note_sets.h), beside its floor in the same run (RunInTurns): the file's bytes copied whole
// inside a read transaction of a bare connection (so of one committed state), into a new file
// that is synced and then renamed, and the folder synced; the least a consistent copy that
// survives a power loss does, without the library's steps, its check of the copy or its write
// turn. Each workload removes its copy of the iteration before first. Counter file_kib: the size
// of the file copied.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "note_sets.h"
#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::fsync(fd) != 0) Fail("cannot sync " + folder);
  ::close(fd);
}

// The floor's copy: the bytes of source into a new file at destination, synced, renamed.
long CopyBytes(sqlite3* db, const std::string& source, const std::string& destination) {
  std::remove(destination.c_str());
  const std::string partial = destination + ".partial";
  if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    Fail("cannot begin a read transaction");
  const int from = ::open(source.c_str(), O_RDONLY);
  const int to = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (from < 0 || to < 0) Fail("cannot open the files of the copy");
  std::vector<char> buffer(1 << 16);
  for (ssize_t got; (got = ::read(from, buffer.data(), buffer.size())) > 0;) {
    if (::write(to, buffer.data(), static_cast<std::size_t>(got)) != got) Fail("cannot write");
  }
  if (::fsync(to) != 0) Fail("cannot sync the copy");
  ::close(from);
  ::close(to);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (::rename(partial.c_str(), destination.c_str()) != 0) Fail("cannot rename the copy");
  SyncFolder(destination.substr(0, destination.rfind('/')));
  return 1;
}

void BM_SnapshotNoteFileInSets(benchmark::State& state) {
  NoteSets& sets = Sets(static_cast<int>(state.range(0)));
  sets.Open();
  const std::string folder = BenchFolder("snapshots");
  const std::string snapshot = folder + "/library", floorCopy = folder + "/floor";
  const std::string& name = sets.Names()[0];
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(sets.PathOf(0).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    Fail("cannot open " + sets.PathOf(0));
  RunInTurns(state, {{"library",
                      [&] {
                        std::remove(snapshot.c_str());
                        return VxSnapshotNoteFile(name.c_str(), snapshot.c_str()) == VX_DONE ? 1L
                                                                                             : 0L;
                      }},
                     {"floor", [&] { return CopyBytes(db, sets.PathOf(0), floorCopy); }}});
  sqlite3_close(db);
  state.counters["file_kib"] =
      static_cast<double>(std::filesystem::file_size(sets.PathOf(0))) / 1024;
}
BENCHMARK(BM_SnapshotNoteFileInSets)
    ->Apply([](Registration* b) { OnSets(b); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellix::bench
