// RAII for global memory blocks inside the library: GlobalBlock owns a block until it is handed to
// the caller, LockedBlock keeps one locked for its own lifetime.
#pragma once

#include <cstdint>

#include "platform/global_memory.h"

namespace vellix {

// Owns a block: allocates one (or adopts one, below) and frees it on every path unless Release()
// hands it on. ok() is false when
// the allocation failed (the fault point included); handle() is then 0.
class GlobalBlock {
 public:
  GlobalBlock(std::uint16_t flags, std::uint32_t bytes,
              GlobalMemoryTable& table = TheGlobalMemory()) noexcept
      : table(table), block(table.Alloc(flags, bytes)) {}
  ~GlobalBlock() {
    if (block != 0) table.Free(block);
  }
  // Takes over a block that is allocated already (one a call returned); a handle of 0 takes over
  // nothing.
  struct Adopt {};
  GlobalBlock(Adopt, VxHandle block, GlobalMemoryTable& table = TheGlobalMemory()) noexcept
      : table(table), block(block) {}
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  bool ok() const noexcept { return block != 0; }
  VxHandle handle() const noexcept { return block; }
  // The handle, which now belongs to whoever takes it; this object no longer frees it.
  VxHandle Release() noexcept {
    const VxHandle released = block;
    block = 0;
    return released;
  }

 private:
  GlobalMemoryTable& table;
  VxHandle block;
};

// Locks a block for as long as it lives and unlocks it on every path. ok() is false when the lock
// failed (a handle that names no live block, or the lock fault point); data() is then nullptr and
// size() 0, and nothing is unlocked at the end. The block must outlive this object.
class LockedBlock {
 public:
  explicit LockedBlock(VxHandle block, GlobalMemoryTable& table = TheGlobalMemory()) noexcept
      : table(table), block(block), bytes(static_cast<char*>(table.Lock(block))) {}
  ~LockedBlock() {
    if (bytes != nullptr) table.Unlock(block);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  bool ok() const noexcept { return bytes != nullptr; }
  // The block's bytes, size() of them; valid while this object lives.
  char* data() const noexcept { return bytes; }
  std::uint32_t size() const noexcept { return bytes == nullptr ? 0 : table.Size(block); }

 private:
  GlobalMemoryTable& table;
  VxHandle block;
  char* bytes;
};

}  // namespace vellix
