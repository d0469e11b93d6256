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

namespace vellix {
namespace {

constexpr std::size_t kSectorSize = 512;

struct LastWrite {
  std::string path;
  sqlite3_int64 offset = 0;
  std::string bytes;
};

struct PowerState {
  sqlite3_vfs* real = nullptr;
  bool registered = false;
  PowerLossVfs::Mode mode = PowerLossVfs::Mode::kDropUnsynced;
  int syncsUntilLoss = 0;  // 0: no loss armed
  int syncs = 0;
  bool lost = false;
  // Per path: what the disk surely holds (nullopt: no file).
  std::map<std::string, std::optional<std::string>> synced;
  std::optional<LastWrite> lastUnsynced;
};

PowerState state;
sqlite3_vfs shimVfs;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
  const char* path;  // SQLite keeps the name alive while the file is open; null for temp files
};

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Shim(file)->real; }

std::optional<std::string> ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int ShimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int ShimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (state.lost) return SQLITE_IOERR_WRITE;
  if (Shim(f)->path != nullptr) {
    state.lastUnsynced =
        LastWrite{Shim(f)->path, offset,
                  std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(amount))};
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (state.lost) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) {
  if (state.lost) return SQLITE_IOERR_FSYNC;
  if (state.syncsUntilLoss > 0 && --state.syncsUntilLoss == 0) {
    state.lost = true;
    return SQLITE_IOERR_FSYNC;
  }
  ++state.syncs;
  const int code = Real(f)->pMethods->xSync(Real(f), flags);
  if (code == SQLITE_OK && Shim(f)->path != nullptr) {
    state.synced[Shim(f)->path] = ContentOf(Shim(f)->path);
    if (state.lastUnsynced && state.lastUnsynced->path == Shim(f)->path) state.lastUnsynced.reset();
  }
  return code;
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int ShimLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int ShimUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int ShimCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int ShimFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int ShimSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

const sqlite3_io_methods kShimMethods = {1,
                                         ShimClose,
                                         ShimRead,
                                         ShimWrite,
                                         ShimTruncate,
                                         ShimSync,
                                         ShimFileSize,
                                         ShimLock,
                                         ShimUnlock,
                                         ShimCheckReservedLock,
                                         ShimFileControl,
                                         ShimSectorSize,
                                         ShimDeviceCharacteristics,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = Shim(file);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->path = name;
  shim->base.pMethods = nullptr;
  // A file seen for the first time holds on disk what it holds now: it was there before the
  // test's calls began, or is made now (and then surely holds nothing until it is synced).
  if (name != nullptr && state.synced.find(name) == state.synced.end()) {
    state.synced[name] = ContentOf(name);
  }
  if (state.lost && (flags & SQLITE_OPEN_CREATE) != 0) return SQLITE_IOERR;
  const int code = state.real->xOpen(state.real, name, shim->real, flags, outFlags);
  if (code == SQLITE_OK) shim->base.pMethods = &kShimMethods;
  return code;
}
int ShimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (state.lost) return SQLITE_IOERR_DELETE;
  const int code = state.real->xDelete(state.real, name, syncDir);
  if (code == SQLITE_OK) state.synced[name] = std::nullopt;
  return code;
}
int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return state.real->xAccess(state.real, name, flags, out);
}
int ShimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return state.real->xFullPathname(state.real, name, size, out);
}
void* ShimDlOpen(sqlite3_vfs*, const char* name) { return state.real->xDlOpen(state.real, name); }
void ShimDlError(sqlite3_vfs*, int size, char* out) { state.real->xDlError(state.real, size, out); }
void (*ShimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return state.real->xDlSym(state.real, handle, symbol);
}
void ShimDlClose(sqlite3_vfs*, void* handle) { state.real->xDlClose(state.real, handle); }
int ShimRandomness(sqlite3_vfs*, int size, char* out) {
  return state.real->xRandomness(state.real, size, out);
}
int ShimSleep(sqlite3_vfs*, int micros) { return state.real->xSleep(state.real, micros); }
int ShimCurrentTime(sqlite3_vfs*, double* out) { return state.real->xCurrentTime(state.real, out); }
int ShimGetLastError(sqlite3_vfs*, int size, char* out) {
  return state.real->xGetLastError(state.real, size, out);
}
int ShimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return state.real->xCurrentTimeInt64(state.real, out);
}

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
  state.real = sqlite3_vfs_find(nullptr);
  if (state.real == nullptr || state.real->iVersion < 2) return;
  shimVfs = sqlite3_vfs();
  shimVfs.iVersion = 2;
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + state.real->szOsFile;
  shimVfs.mxPathname = state.real->mxPathname;
  shimVfs.zName = "vellix-power-loss";
  shimVfs.xOpen = ShimOpen;
  shimVfs.xDelete = ShimDelete;
  shimVfs.xAccess = ShimAccess;
  shimVfs.xFullPathname = ShimFullPathname;
  shimVfs.xDlOpen = ShimDlOpen;
  shimVfs.xDlError = ShimDlError;
  shimVfs.xDlSym = ShimDlSym;
  shimVfs.xDlClose = ShimDlClose;
  shimVfs.xRandomness = ShimRandomness;
  shimVfs.xSleep = ShimSleep;
  shimVfs.xCurrentTime = ShimCurrentTime;
  shimVfs.xGetLastError = ShimGetLastError;
  shimVfs.xCurrentTimeInt64 = ShimCurrentTimeInt64;
  state.registered = sqlite3_vfs_register(&shimVfs, 1) == SQLITE_OK;
}

PowerLossVfs::~PowerLossVfs() {
  if (!state.registered) return;
  sqlite3_vfs_unregister(&shimVfs);
  sqlite3_vfs_register(state.real, 1);
  state = PowerState();
}

bool PowerLossVfs::ok() const { return state.registered; }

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
