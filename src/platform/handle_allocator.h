// HandleAllocator: hands out the 16-bit handles of a table of live objects, 1 to 65535, and takes
// them back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellix {

// How it works: a bit per handle says whether it is live, and a cursor remembers where the last
// handle was handed out. Acquire takes the first free handle at or after the cursor, wrapping from
// 65535 to 1, and moves the cursor past it. A released handle therefore comes back only after every
// other free handle has been handed out once, so a stale handle kept by a caller names a new object
// as late as possible, while all 65535 handles stay usable at once. The search looks at 64 handles
// per step, so Acquire costs at most 1024 steps even in a nearly full table.
class HandleAllocator {
 public:
  static constexpr std::size_t kCapacity = 65535;

  // A free handle, now live; 0 when all 65535 are live.
  std::uint16_t Acquire() noexcept;
  // Makes a live handle free again; 0 and free handles are ignored.
  void Release(std::uint16_t handle) noexcept;
  bool IsLive(std::uint16_t handle) const noexcept;
  std::size_t LiveCount() const noexcept { return liveCount; }

 private:
  static constexpr std::size_t kWordCount = 65536 / 64;

  // Bit h % 64 of word h / 64 is set while handle h is live. Bit 0 of word 0 stands for handle 0,
  // which is never handed out, so it is set from the start.
  std::array<std::uint64_t, kWordCount> liveBits = {1};
  std::uint16_t cursor = 1;
  std::size_t liveCount = 0;
};

}  // namespace vellix
