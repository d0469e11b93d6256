// GlobalMemoryTable: the global memory blocks that the library and its host hand each other by
// 16-bit handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fault_injection.h"
#include "platform/handle_table.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// The flags of every block the library hands to its caller: movable, zero-filled, shareable.
inline constexpr std::uint16_t kResultBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;

// The largest block Alloc gives. A larger request fails at once instead of reaching for gigabytes
// on a corrupt size; the library's largest blocks are tens of kilobytes.
inline constexpr std::uint32_t kMaxBlockBytes = 16u * 1024u * 1024u;

// The byte that fills a block allocated without GMEM_ZEROINIT, so that code which reads such a
// block before writing it sees the same nonzero bytes on every run.
inline constexpr std::byte kUninitialisedFill{0xA5};

// A table of at most 65535 live blocks. A handle that names no live block (0, never handed out,
// or freed) is refused by every operation and never dereferenced. Blocks never move: GMEM_MOVEABLE
// and GMEM_DDESHARE are accepted and change nothing, and a block's address is the same for every
// lock. One caller thread.
class GlobalMemoryTable {
 public:
  // Counts allocations and locks against the two fault points.
  GlobalMemoryTable(FaultPoint& allocFault, FaultPoint& lockFault)
      : allocFault(allocFault), lockFault(lockFault) {}
  GlobalMemoryTable(const GlobalMemoryTable&) = delete;
  GlobalMemoryTable& operator=(const GlobalMemoryTable&) = delete;

  // A new unlocked block of exactly `bytes` bytes, zero-filled with GMEM_ZEROINIT and filled with
  // kUninitialisedFill without it. 0 when bytes is 0 or above kMaxBlockBytes, when memory or
  // handles run out, or when the allocation fault trips; nothing is then allocated.
  VxHandle Alloc(std::uint16_t flags, std::uint32_t bytes) noexcept;
  // The block's address, its lock count raised by one; nullptr for a handle that names no live
  // block, when the lock fault trips, or when the count is at its limit (the count then stays).
  // The address stays valid until the block is freed, which cannot happen while it is locked.
  void* Lock(VxHandle block) noexcept;
  // Lowers the lock count by one, never below 0. Nonzero while the block stays locked; 0 when it
  // is now unlocked, was not locked, or the handle names no live block.
  int Unlock(VxHandle block) noexcept;
  // Frees an unlocked block: 0 on success. A locked block stays (a pointer to it is still in
  // use) and, like a handle that names no live block, gives the handle itself back.
  VxHandle Free(VxHandle block) noexcept;
  // The size asked for at allocation; 0 for a handle that names no live block.
  std::uint32_t Size(VxHandle block) noexcept;

  std::size_t LiveBlocks() const noexcept { return blocks.size(); }

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t lockCount = 0;
  };

  FaultPoint& allocFault;
  FaultPoint& lockFault;
  HandleTable<Block> blocks;
};

// The library's one table, shared with its host through the exported host services and counted
// against the library's fault points.
GlobalMemoryTable& TheGlobalMemory() noexcept;

}  // namespace vellix
