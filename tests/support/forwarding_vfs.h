// ForwardingVfs: the calls of a shim VFS that only hand on to the VFS beneath it, so that a shim
// over SQLite's default VFS is written as the calls it changes.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <type_traits>

namespace vellix {

// The file of a shim that keeps nothing of its own: its header for SQLite, and the file of the VFS
// beneath, which Open places right after it in the allocation SQLite gives (szOsFile covers both).
struct ForwardingFile {
  sqlite3_file base;
  sqlite3_file* real;
};

// How a shim uses it: `struct MyShim : ForwardingVfs<MyShim> { ... };`. A static function of the
// shim with the name of one below (Write, Sync, Delete, ...) takes that one's place in the tables
// SQLite calls, and may hand on to it (ForwardingVfs<MyShim>::Write) for the real work; every call
// the shim does not name goes straight to the VFS beneath. BeforeOpen(file, name, flags) runs at
// every open once file.real points at the real file's memory: a result other than SQLITE_OK fails
// the open with that result, before the VFS beneath sees it, and leaves the file unopened.
//
// File is the shim's file: standard layout, starting with base and real as ForwardingFile does;
// it may keep more of its own after them.
//
// The file methods are of version 1: no shared memory (the note files keep a rollback journal)
// and no memory mapping. The VFS is of version 2 (up to xCurrentTimeInt64) and needs one of
// version 2 or later beneath.
//
// One registration per shim type at a time; SQLite calls it from one thread.
template <typename Shim, typename File = ForwardingFile>
class ForwardingVfs {
  static_assert(std::is_standard_layout_v<File> && offsetof(File, base) == 0,
                "SQLite hands the shim's file over as a pointer to its sqlite3_file header");

 public:
  // Makes the shim SQLite's default VFS, named name (which must outlive the registration), over
  // the default of this moment. False when there is no default of version 2 or later or SQLite
  // refused the registration: nothing is then wrapped.
  static bool Register(const char* name) {
    sqlite3_vfs* beneath = sqlite3_vfs_find(nullptr);
    if (beneath == nullptr || beneath->iVersion < 2) return false;
    vfs = sqlite3_vfs{
        .iVersion = 2,
        .szOsFile = static_cast<int>(sizeof(File)) + beneath->szOsFile,
        .mxPathname = beneath->mxPathname,
        .pNext = nullptr,  // SQLite's, while registered
        .zName = name,
        .pAppData = beneath,
        .xOpen = Shim::Open,
        .xDelete = Shim::Delete,
        .xAccess = Shim::Access,
        .xFullPathname = Shim::FullPathname,
        .xDlOpen = Shim::DlOpen,
        .xDlError = Shim::DlError,
        .xDlSym = Shim::DlSym,
        .xDlClose = Shim::DlClose,
        .xRandomness = Shim::Randomness,
        .xSleep = Shim::Sleep,
        .xCurrentTime = Shim::CurrentTime,
        .xGetLastError = Shim::GetLastError,
        .xCurrentTimeInt64 = Shim::CurrentTimeInt64,
        .xSetSystemCall = nullptr,  // version 3 only
        .xGetSystemCall = nullptr,
        .xNextSystemCall = nullptr,
    };
    registered = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
    return registered;
  }

  // Makes the VFS that was the default at Register the default again; nothing when the shim is
  // not registered.
  static void Unregister() {
    if (!registered) return;
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(Beneath(), 1);
    registered = false;
  }
  static bool Registered() { return registered; }

  static File* FileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
  static sqlite3_file* Real(sqlite3_file* file) { return FileOf(file)->real; }
  static sqlite3_vfs* Beneath() { return static_cast<sqlite3_vfs*>(vfs.pAppData); }

  static int BeforeOpen(File&, sqlite3_filename, int) { return SQLITE_OK; }

  // The file methods.
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
  }
  static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
  }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
  }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
  }

  // The VFS calls.
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    File* shim = FileOf(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->base.pMethods = nullptr;  // SQLite closes only a file whose open set its methods
    int code = Shim::BeforeOpen(*shim, name, flags);
    if (code != SQLITE_OK) return code;
    code = Beneath()->xOpen(Beneath(), name, shim->real, flags, outFlags);
    if (code == SQLITE_OK) shim->base.pMethods = &Methods();
    return code;
  }
  static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return Beneath()->xDelete(Beneath(), name, syncDir);
  }
  static int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Beneath()->xAccess(Beneath(), name, flags, out);
  }
  static int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Beneath()->xFullPathname(Beneath(), name, size, out);
  }
  static void* DlOpen(sqlite3_vfs*, const char* name) {
    return Beneath()->xDlOpen(Beneath(), name);
  }
  static void DlError(sqlite3_vfs*, int size, char* out) {
    Beneath()->xDlError(Beneath(), size, out);
  }
  static void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Beneath()->xDlSym(Beneath(), handle, symbol);
  }
  static void DlClose(sqlite3_vfs*, void* handle) { Beneath()->xDlClose(Beneath(), handle); }
  static int Randomness(sqlite3_vfs*, int size, char* out) {
    return Beneath()->xRandomness(Beneath(), size, out);
  }
  static int Sleep(sqlite3_vfs*, int micros) { return Beneath()->xSleep(Beneath(), micros); }
  static int CurrentTime(sqlite3_vfs*, double* out) {
    return Beneath()->xCurrentTime(Beneath(), out);
  }
  static int GetLastError(sqlite3_vfs*, int size, char* out) {
    return Beneath()->xGetLastError(Beneath(), size, out);
  }
  static int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return Beneath()->xCurrentTimeInt64(Beneath(), out);
  }

 private:
  // Made on first use, when Shim is complete, so that its own functions are the ones named.
  static const sqlite3_io_methods& Methods() {
    static const sqlite3_io_methods methods = {
        .iVersion = 1,
        .xClose = Shim::Close,
        .xRead = Shim::Read,
        .xWrite = Shim::Write,
        .xTruncate = Shim::Truncate,
        .xSync = Shim::Sync,
        .xFileSize = Shim::FileSize,
        .xLock = Shim::Lock,
        .xUnlock = Shim::Unlock,
        .xCheckReservedLock = Shim::CheckReservedLock,
        .xFileControl = Shim::FileControl,
        .xSectorSize = Shim::SectorSize,
        .xDeviceCharacteristics = Shim::DeviceCharacteristics,
        .xShmMap = nullptr,  // versions 2 and 3 only
        .xShmLock = nullptr,
        .xShmBarrier = nullptr,
        .xShmUnmap = nullptr,
        .xFetch = nullptr,
        .xUnfetch = nullptr,
    };
    return methods;
  }

  static inline sqlite3_vfs vfs{};  // pAppData: the VFS beneath
  static inline bool registered = false;
};

}  // namespace vellix
