// The 16-bit handles of the stand-ins' tables: all 65535 usable at once, 0 never, and a freed
// handle handed out again as late as possible.
#include "platform/handle_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "platform/handle_table.h"

namespace vellix {
namespace {

// Takes handles from a HandleAllocator until none is left, releases some, and checks which come
// back and when; the last test sees the same rules through HandleTable, which keeps a value under
// each handle. Acquire answers 0 when nothing is free, which is why 0 can never name an entry.
TEST(HandleAllocatorTest, HandsOutEveryHandleFrom1To65535ThenNone) {
  HandleAllocator handles;
  std::set<std::uint16_t> seen;
  for (std::size_t i = 0; i < HandleAllocator::kCapacity; ++i) {
    const std::uint16_t handle = handles.Acquire();
    ASSERT_NE(handle, 0) << "after " << i;
    ASSERT_TRUE(seen.insert(handle).second) << handle << " twice";
  }
  EXPECT_EQ(handles.LiveCount(), HandleAllocator::kCapacity);
  EXPECT_EQ(handles.Acquire(), 0);
  handles.Release(40000);
  // Only 40000 is free now, so the search has to find it wherever it last stopped.
  EXPECT_EQ(handles.Acquire(), 40000);
  EXPECT_EQ(handles.Acquire(), 0);
}

TEST(HandleAllocatorTest, AReleasedHandleComesBackAfterEveryOtherFreeOne) {
  HandleAllocator handles;
  const std::uint16_t first = handles.Acquire();
  const std::uint16_t second = handles.Acquire();
  // Of the 65535 handles one is now live and one just released, so 65533 others must be handed out
  // before `first` returns.
  handles.Release(first);
  // Every free handle is handed out once before the released one returns, past 65535 to 1.
  for (std::size_t i = 0; i < HandleAllocator::kCapacity - 2; ++i) {
    ASSERT_NE(handles.Acquire(), first) << "after " << i;
  }
  EXPECT_EQ(handles.Acquire(), first);
  EXPECT_TRUE(handles.IsLive(second));
}

TEST(HandleAllocatorTest, IgnoresHandlesThatAreNotLive) {
  HandleAllocator handles;
  const std::uint16_t live = handles.Acquire();
  handles.Release(0);
  handles.Release(live + 1);
  EXPECT_EQ(handles.LiveCount(), 1u);
  handles.Release(live);
  // A second release must not lower the count again.
  handles.Release(live);
  EXPECT_EQ(handles.LiveCount(), 0u);
  EXPECT_FALSE(handles.IsLive(0));
  EXPECT_FALSE(handles.IsLive(live));
}

TEST(HandleTableTest, FindsOnlyLiveEntries) {
  HandleTable<int> table;
  const std::uint16_t seven = table.Insert(7);
  const std::uint16_t eight = table.Insert(8);
  ASSERT_NE(seven, 0);
  ASSERT_NE(eight, 0);
  EXPECT_EQ(*table.Find(seven), 7);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.Find(eight + 1), nullptr);
  EXPECT_TRUE(table.Erase(seven));
  EXPECT_FALSE(table.Erase(seven));
  EXPECT_EQ(table.Find(seven), nullptr);
  EXPECT_NE(table.Insert(9), seven);
  // Two entries remain: 8 and 9.
  EXPECT_EQ(table.size(), 2u);
}

}  // namespace
}  // namespace vellix
