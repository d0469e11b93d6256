// The search for a free handle in the bit set of live handles.
#include "platform/handle_allocator.h"

#include <bit>

namespace vellix {
namespace {

constexpr std::uint64_t Bit(std::uint16_t handle) { return std::uint64_t{1} << (handle % 64u); }

}  // namespace

std::uint16_t HandleAllocator::Acquire() noexcept {
  if (liveCount == kCapacity) return 0;
  // Words from the cursor's word on, wrapping around; the first word is looked at twice, once for
  // the handles at or after the cursor and at the end for those before it.
  const std::size_t firstWord = cursor / 64u;
  for (std::size_t step = 0; step <= kWordCount; ++step) {
    const std::size_t word = (firstWord + step) % kWordCount;
    std::uint64_t freeBits = ~liveBits[word];
    if (step == 0) freeBits &= ~std::uint64_t{0} << (cursor % 64u);
    if (freeBits == 0) continue;
    const auto handle = static_cast<std::uint16_t>(word * 64u + std::countr_zero(freeBits));
    liveBits[word] |= Bit(handle);
    ++liveCount;
    cursor = static_cast<std::uint16_t>(handle == 65535u ? 1u : handle + 1u);
    return handle;
  }
  return 0;  // not reached: liveCount < kCapacity means some bit is clear
}

void HandleAllocator::Release(std::uint16_t handle) noexcept {
  if (handle == 0 || !IsLive(handle)) return;
  liveBits[handle / 64u] &= ~Bit(handle);
  --liveCount;
}

bool HandleAllocator::IsLive(std::uint16_t handle) const noexcept {
  return handle != 0 && (liveBits[handle / 64u] & Bit(handle)) != 0;
}

}  // namespace vellix
