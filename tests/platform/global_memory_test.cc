// Global memory blocks: their contents and sizes, the handles that are refused, locking, the two
// fault points, and the RAII owners the library uses.
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/global_block.h"

namespace vellix {
namespace {

// Takes blocks of a GlobalMemoryTable through Alloc, Lock, Unlock and Free, then does the same
// through the owners GlobalBlock and LockedBlock. The fixture gives each test a table and two
// fault points of its own, so a fault armed or a block left over in one test cannot reach the
// next. The points are declared before the table because members are built in that order and the
// table is constructed from them. Tests arm a point after the table exists and the table still
// sees it.
class GlobalMemoryTest : public testing::Test {
 protected:
  FaultPoint allocFault;
  FaultPoint lockFault;
  GlobalMemoryTable table{allocFault, lockFault};

  // Whether every byte of the block is `value`; the block is locked and unlocked for the look.
  bool Holds(VxHandle block, std::byte value) {
    const auto* bytes = static_cast<const std::byte*>(table.Lock(block));
    if (bytes == nullptr) return false;
    const bool same =
        std::all_of(bytes, bytes + table.Size(block), [value](std::byte b) { return b == value; });
    // The lock must be given back here, or the Free that the caller tries next would be refused.
    table.Unlock(block);
    return same;
  }
};

// One request and its outcome; `fill` is compared only for a block that was allocated, so the
// refused rows leave it empty.
struct AllocCase {
  std::uint16_t flags;
  std::uint32_t bytes;
  bool allocated;
  std::byte fill;
};

TEST_F(GlobalMemoryTest, AllocGivesExactlyTheSizeAskedFilledAsTheFlagsSay) {
  // The 0xffff row sets every flag bit, GMEM_ZEROINIT among them, and so expects zeros.
  // kMaxBlockBytes is the largest size granted: one byte more is refused, and so is a size of 0.
  const AllocCase cases[] = {
      {GMEM_ZEROINIT, 1, true, std::byte{0}},
      {kResultBlockFlags, 30000, true, std::byte{0}},
      {GMEM_MOVEABLE, 2000, true, kUninitialisedFill},
      {0, kMaxBlockBytes, true, kUninitialisedFill},
      {0xffff, 7, true, std::byte{0}},
      {GMEM_ZEROINIT, 0, false, {}},
      {GMEM_ZEROINIT, kMaxBlockBytes + 1, false, {}},
      {GMEM_ZEROINIT, 0xffffffffu, false, {}},
  };
  for (const AllocCase& c : cases) {
    const VxHandle block = table.Alloc(c.flags, c.bytes);
    EXPECT_EQ(block != 0, c.allocated) << c.flags << " " << c.bytes;
    if (block == 0) continue;
    EXPECT_EQ(table.Size(block), c.bytes);
    EXPECT_TRUE(Holds(block, c.fill)) << c.flags << " " << c.bytes;
    EXPECT_EQ(table.Free(block), 0);
  }
  EXPECT_EQ(table.LiveBlocks(), 0u);
}

TEST_F(GlobalMemoryTest, RefusesHandlesThatNameNoLiveBlock) {
  const VxHandle live = table.Alloc(GMEM_ZEROINIT, 16);
  const VxHandle freed = table.Alloc(GMEM_ZEROINIT, 16);
  ASSERT_EQ(table.Free(freed), 0);
  const VxHandle refused[] = {0, freed, static_cast<VxHandle>(freed + 1), 0xffff};
  for (const VxHandle block : refused) {
    EXPECT_EQ(table.Lock(block), nullptr) << block;
    EXPECT_EQ(table.Unlock(block), 0) << block;
    // Free answers 0 for success and gives the handle back for a refusal, so for handle 0 the two
    // answers look alike.
    EXPECT_EQ(table.Free(block), block) << block;
    EXPECT_EQ(table.Size(block), 0u) << block;
  }
  EXPECT_EQ(table.Size(live), 16u);
  EXPECT_EQ(table.LiveBlocks(), 1u);
}

TEST_F(GlobalMemoryTest, AFreedHandleIsNotHandedOutAgainAtOnce) {
  const VxHandle freed = table.Alloc(0, 8);
  ASSERT_EQ(table.Free(freed), 0);
  const VxHandle next = table.Alloc(0, 8);
  EXPECT_NE(next, 0);
  EXPECT_NE(next, freed);
  // The old handle must stay dead even though a new block was made since; otherwise a stale handle
  // could reach someone else's bytes.
  EXPECT_EQ(table.Lock(freed), nullptr);
}

TEST_F(GlobalMemoryTest, LocksCountAndALockedBlockIsNotFreed) {
  const VxHandle block = table.Alloc(GMEM_ZEROINIT, 64);
  void* first = table.Lock(block);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(table.Lock(block), first);  // a block never moves
  EXPECT_EQ(table.Free(block), block);
  EXPECT_EQ(table.Unlock(block), 1);  // still locked once
  EXPECT_EQ(table.Free(block), block);
  EXPECT_EQ(table.Unlock(block), 0);
  EXPECT_EQ(table.Unlock(block), 0);  // not locked: the count stays at 0
  EXPECT_EQ(table.Free(block), 0);
  EXPECT_EQ(table.LiveBlocks(), 0u);
}

TEST_F(GlobalMemoryTest, HoldsAtMost65535BlocksAndTheirBytesStayApart) {
  std::vector<VxHandle> blocks;
  // One byte a block keeps the memory small, so that the handles are what runs out.
  for (std::size_t i = 0; i < HandleTable<int>::kCapacity; ++i) {
    const VxHandle block = table.Alloc(0, 1);
    ASSERT_NE(block, 0) << "after " << i;
    *static_cast<unsigned char*>(table.Lock(block)) = static_cast<unsigned char>(i);
    table.Unlock(block);
    blocks.push_back(block);
  }
  EXPECT_EQ(table.Alloc(0, 1), 0);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // The byte written was the index modulo 256, so block 300 must still hold 44. Neighbouring
    // blocks hold different bytes, which makes a write that spilled into the next block visible.
    ASSERT_EQ(*static_cast<unsigned char*>(table.Lock(blocks[i])), static_cast<unsigned char>(i));
    table.Unlock(blocks[i]);
  }
  ASSERT_EQ(table.Free(blocks[100]), 0);
  EXPECT_NE(table.Alloc(0, 1), 0);
}

TEST_F(GlobalMemoryTest, AllocFaultFailsOnceAfterTheCountedCalls) {
  // Two counted calls pass and the third fails. The request for 0 bytes does not use up a count,
  // so the failure falls on the fourth Alloc below.
  allocFault.FailAfter(2);
  EXPECT_EQ(table.Alloc(0, 0), 0);  // fails of its own: not counted
  EXPECT_NE(table.Alloc(0, 8), 0);
  EXPECT_NE(table.Alloc(0, 8), 0);
  EXPECT_EQ(table.Alloc(GMEM_ZEROINIT, 8), 0);
  EXPECT_EQ(table.LiveBlocks(), 2u);  // the failed call left nothing behind
  EXPECT_NE(table.Alloc(0, 8), 0);    // once only
  // Armed with 0, the next call would fail; the -1 that follows takes that back before any call is
  // made.
  allocFault.FailAfter(0);
  allocFault.FailAfter(-1);
  EXPECT_NE(table.Alloc(0, 8), 0);  // disarmed
}

TEST_F(GlobalMemoryTest, LockFaultFailsOnceAndLeavesTheBlockUnlocked) {
  const VxHandle block = table.Alloc(0, 8);
  lockFault.FailAfter(1);
  EXPECT_EQ(table.Lock(0), nullptr);  // fails of its own: not counted
  ASSERT_NE(table.Lock(block), nullptr);
  EXPECT_EQ(table.Unlock(block), 0);
  EXPECT_EQ(table.Lock(block), nullptr);
  EXPECT_EQ(table.Unlock(block), 0);
  EXPECT_EQ(table.Free(block), 0);  // the failed lock did not count as a lock
}

TEST_F(GlobalMemoryTest, GlobalBlockFreesUnlessReleased) {
  VxHandle released = 0;
  {
    GlobalBlock kept(kResultBlockFlags, 10, table);
    GlobalBlock dropped(kResultBlockFlags, 10, table);
    ASSERT_TRUE(kept.ok());
    ASSERT_TRUE(dropped.ok());
    // From here the caller owns the block and `kept` holds 0, so at the closing brace only
    // `dropped` frees anything and one block of 10 bytes stays live.
    released = kept.Release();
    EXPECT_EQ(kept.handle(), 0);
  }
  EXPECT_EQ(table.LiveBlocks(), 1u);
  EXPECT_EQ(table.Size(released), 10u);
  allocFault.FailAfter(0);
  const GlobalBlock failed(kResultBlockFlags, 10, table);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.handle(), 0);
}

TEST_F(GlobalMemoryTest, LockedBlockUnlocksOnEveryPath) {
  const VxHandle block = table.Alloc(GMEM_ZEROINIT, 12);
  {
    const LockedBlock locked(block, table);
    ASSERT_TRUE(locked.ok());
    EXPECT_EQ(locked.size(), 12u);
    EXPECT_EQ(locked.data()[11], 0);
    EXPECT_EQ(table.Free(block), block);
  }
  lockFault.FailAfter(0);
  {
    const LockedBlock failed(block, table);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.data(), nullptr);
    EXPECT_EQ(failed.size(), 0u);
  }
  const LockedBlock stale(0, table);
  EXPECT_FALSE(stale.ok());
  // Free succeeds only on an unlocked block, so this shows both that the first LockedBlock gave
  // its lock back and that the failed one took none.
  EXPECT_EQ(table.Free(block), 0);
}

}  // namespace
}  // namespace vellix
