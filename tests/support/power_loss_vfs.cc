// PowerLossVfs: a shim over SQLite's default VFS that keeps the synced content of every file and
// loses the power at a chosen sync.
#include "support/power_loss_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "support/forwarding_vfs.h"

namespace vellix {
namespace {

constexpr std::size_t kSectorSize = 512;

struct LastWrite {
  std::string path;
  sqlite3_int64 offset = 0;
  std::string bytes;
};

struct PowerState {
  PowerLossVfs::Mode mode = PowerLossVfs::Mode::kDropUnsynced;
  int syncsUntilLoss = 0;  // 0: no loss armed
  int syncs = 0;
  bool lost = false;
  // Per path: what the disk surely holds (nullopt: no file).
  std::map<std::string, std::optional<std::string>> synced;
  std::optional<LastWrite> lastUnsynced;
};

PowerState state;

struct PathFile {
  sqlite3_file base;
  sqlite3_file* real;
  const char* path;  // SQLite keeps the name alive while the file is open; null for temp files
};

std::optional<std::string> ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every sync that happens keeps the file's content as what the disk surely holds; once the power
// is lost, nothing that would change a disk happens any more.
struct PowerLossShim : ForwardingVfs<PowerLossShim, PathFile> {
  static int BeforeOpen(PathFile& file, sqlite3_filename name, int flags) {
    file.path = name;
    // A file seen for the first time holds on disk what it holds now: it was there before the
    // test's calls began, or is made now (and then surely holds nothing until it is synced).
    if (name != nullptr && state.synced.find(name) == state.synced.end()) {
      state.synced[name] = ContentOf(name);
    }
    if (state.lost && (flags & SQLITE_OPEN_CREATE) != 0) return SQLITE_IOERR;
    return SQLITE_OK;
  }
  static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (state.lost) return SQLITE_IOERR_WRITE;
    if (FileOf(f)->path != nullptr) {
      state.lastUnsynced = LastWrite{
          FileOf(f)->path, offset,
          std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(amount))};
    }
    return ForwardingVfs::Write(f, buffer, amount, offset);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (state.lost) return SQLITE_IOERR_TRUNCATE;
    return ForwardingVfs::Truncate(f, size);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (state.lost) return SQLITE_IOERR_FSYNC;
    if (state.syncsUntilLoss > 0 && --state.syncsUntilLoss == 0) {
      state.lost = true;
      return SQLITE_IOERR_FSYNC;
    }
    ++state.syncs;
    const int code = ForwardingVfs::Sync(f, flags);
    const char* path = FileOf(f)->path;
    if (code == SQLITE_OK && path != nullptr) {
      state.synced[path] = ContentOf(path);
      if (state.lastUnsynced && state.lastUnsynced->path == path) state.lastUnsynced.reset();
    }
    return code;
  }
  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    if (state.lost) return SQLITE_IOERR_DELETE;
    const int code = ForwardingVfs::Delete(vfs, name, syncDir);
    if (code == SQLITE_OK) state.synced[name] = std::nullopt;
    return code;
  }
};

void PutBack(const std::string& path, const std::optional<std::string>& content) {
  if (!content) {
    ::unlink(path.c_str());
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content->data(), static_cast<std::streamsize>(content->size()));
}

}  // namespace

PowerLossVfs::PowerLossVfs() {
  state = PowerState();
  PowerLossShim::Register("vellix-power-loss");
}

PowerLossVfs::~PowerLossVfs() {
  PowerLossShim::Unregister();
  state = PowerState();
}

bool PowerLossVfs::ok() const { return PowerLossShim::Registered(); }

void PowerLossVfs::LoseAtSync(int n, Mode mode) {
  state.syncsUntilLoss = n;
  state.mode = mode;
  state.syncs = 0;
  state.lost = false;
  state.synced.clear();
  state.lastUnsynced.reset();
}

int PowerLossVfs::Syncs() const { return state.syncs; }

bool PowerLossVfs::PowerLost() const { return state.lost; }

void PowerLossVfs::Reboot() {
  for (const auto& [path, content] : state.synced) PutBack(path, content);
  if (state.mode == Mode::kTearLastSector && state.lastUnsynced) {
    const LastWrite& torn = *state.lastUnsynced;
    std::optional<std::string> content = state.synced[torn.path];
    std::string bytes = content.value_or("");
    const std::size_t offset = static_cast<std::size_t>(torn.offset);
    const std::size_t landed = std::min(torn.bytes.size(), kSectorSize / 2);
    if (bytes.size() < offset + landed) bytes.resize(offset + landed, '\0');
    std::memcpy(bytes.data() + offset, torn.bytes.data(), landed);
    PutBack(torn.path, bytes);
  }
  state.syncsUntilLoss = 0;
  state.lost = false;
  state.synced.clear();
  state.lastUnsynced.reset();
}

}  // namespace vellix
