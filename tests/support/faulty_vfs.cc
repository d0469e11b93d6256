// FaultyVfs: a shim over SQLite's default VFS that fails one chosen write or sync.
#include "support/faulty_vfs.h"

#include <sqlite3.h>

#include "support/forwarding_vfs.h"

namespace vellix {
namespace {

struct FaultState {
  bool armed = false;
  bool fired = false;
  FaultyVfs::Fault fault = FaultyVfs::Fault::kWrite;
  int remaining = 0;  // calls of the armed kind until the failing one
};

FaultState state;

// True when this call of the kind is the one that fails.
bool Fails(FaultyVfs::Fault kind) {
  if (!state.armed || state.fault != kind) return false;
  if (--state.remaining > 0) return false;
  state.armed = false;
  state.fired = true;
  return true;
}

// Writes and syncs count towards the armed failure; the failing one never reaches the file.
struct FaultyShim : ForwardingVfs<FaultyShim> {
  static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails(FaultyVfs::Fault::kWrite)) return SQLITE_IOERR_WRITE;
    return ForwardingVfs::Write(f, buffer, amount, offset);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (Fails(FaultyVfs::Fault::kSync)) return SQLITE_IOERR_FSYNC;
    return ForwardingVfs::Sync(f, flags);
  }
};

}  // namespace

FaultyVfs::FaultyVfs() {
  state = FaultState();
  FaultyShim::Register("vellix-faulty");
}

FaultyVfs::~FaultyVfs() {
  FaultyShim::Unregister();
  state = FaultState();
}

bool FaultyVfs::ok() const { return FaultyShim::Registered(); }

void FaultyVfs::FailNth(Fault fault, int n) {
  state.armed = n >= 1;
  state.fired = false;
  state.fault = fault;
  state.remaining = n;
}

void FaultyVfs::Disarm() { state.armed = false; }

bool FaultyVfs::Fired() const { return state.fired; }

}  // namespace vellix
