// FaultyVfs: a shim over SQLite's default VFS that fails one chosen write or sync.
#include "support/faulty_vfs.h"

#include <sqlite3.h>

namespace vellix {
namespace {

struct FaultState {
  sqlite3_vfs* real = nullptr;  // the VFS every call goes on to
  bool registered = false;
  bool armed = false;
  bool fired = false;
  FaultyVfs::Fault fault = FaultyVfs::Fault::kWrite;
  int remaining = 0;  // calls of the armed kind until the failing one
};

FaultState state;
sqlite3_vfs shimVfs;

// The shim's file: its own header, then the real VFS's file in the same allocation.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

// True when this call of the kind is the one that fails.
bool Fails(FaultyVfs::Fault kind) {
  if (!state.armed || state.fault != kind) return false;
  if (--state.remaining > 0) return false;
  state.armed = false;
  state.fired = true;
  return true;
}

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int ShimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int ShimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (Fails(FaultyVfs::Fault::kWrite)) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) {
  if (Fails(FaultyVfs::Fault::kSync)) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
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

// Version 1: no shared memory (the note files keep a rollback journal) and no memory mapping.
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
  auto* shim = reinterpret_cast<ShimFile*>(file);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->base.pMethods = nullptr;
  const int code = state.real->xOpen(state.real, name, shim->real, flags, outFlags);
  if (code == SQLITE_OK) shim->base.pMethods = &kShimMethods;
  return code;
}
int ShimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return state.real->xDelete(state.real, name, syncDir);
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

}  // namespace

FaultyVfs::FaultyVfs() {
  state = FaultState();
  state.real = sqlite3_vfs_find(nullptr);
  if (state.real == nullptr || state.real->iVersion < 2) return;
  shimVfs = sqlite3_vfs();
  shimVfs.iVersion = 2;
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + state.real->szOsFile;
  shimVfs.mxPathname = state.real->mxPathname;
  shimVfs.zName = "vellix-faulty";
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

FaultyVfs::~FaultyVfs() {
  if (!state.registered) return;
  sqlite3_vfs_unregister(&shimVfs);
  sqlite3_vfs_register(state.real, 1);
  state = FaultState();
}

bool FaultyVfs::ok() const { return state.registered; }

void FaultyVfs::FailNth(Fault fault, int n) {
  state.armed = n >= 1;
  state.fired = false;
  state.fault = fault;
  state.remaining = n;
}

void FaultyVfs::Disarm() { state.armed = false; }

bool FaultyVfs::Fired() const { return state.fired; }

}  // namespace vellix
