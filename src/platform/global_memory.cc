// The operations of the global memory table.
#include "platform/global_memory.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vellix {

// Keeps each block in a handle table and looks its handle up again on every call. Lock and Unlock
// move a count stored with the block, and Free refuses while that count is above 0, which keeps
// locked addresses valid.
VxHandle GlobalMemoryTable::Alloc(std::uint16_t flags, std::uint32_t bytes) noexcept {
  if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
  if (blocks.size() == HandleTable<Block>::kCapacity) return 0;
  Block block;
  block.bytes.reset(new (std::nothrow) std::byte[bytes]);
  if (block.bytes == nullptr) return 0;
  block.size = bytes;
  std::fill_n(block.bytes.get(), bytes,
              (flags & GMEM_ZEROINIT) != 0 ? std::byte{0} : kUninitialisedFill);
  const VxHandle handle = blocks.Insert(std::move(block));
  if (handle == 0) return 0;
  // Tripped last, so that only an allocation that would have succeeded uses up the countdown; the
  // finished block is then taken out again.
  if (allocFault.Trip()) {
    blocks.Erase(handle);
    return 0;
  }
  return handle;
}

void* GlobalMemoryTable::Lock(VxHandle block) noexcept {
  Block* found = blocks.Find(block);
  if (found == nullptr) return nullptr;
  // One more lock would wrap the count to 0, and Free would then release a block still in use.
  if (found->lockCount == std::numeric_limits<std::uint32_t>::max()) return nullptr;
  if (lockFault.Trip()) return nullptr;
  ++found->lockCount;
  return found->bytes.get();
}

int GlobalMemoryTable::Unlock(VxHandle block) noexcept {
  Block* found = blocks.Find(block);
  if (found == nullptr || found->lockCount == 0) return 0;
  --found->lockCount;
  // With two locks held, the first Unlock returns 1 and the second 0.
  return found->lockCount != 0 ? 1 : 0;
}

VxHandle GlobalMemoryTable::Free(VxHandle block) noexcept {
  const Block* found = blocks.Find(block);
  if (found == nullptr || found->lockCount != 0) return block;
  blocks.Erase(block);
  return 0;
}

std::uint32_t GlobalMemoryTable::Size(VxHandle block) noexcept {
  const Block* found = blocks.Find(block);
  return found == nullptr ? 0 : found->size;
}

GlobalMemoryTable& TheGlobalMemory() noexcept {
  static GlobalMemoryTable table(TheFaultPoint(Fault::kGlobalAlloc),
                                 TheFaultPoint(Fault::kGlobalLock));
  return table;
}

}  // namespace vellix
