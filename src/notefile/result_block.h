// The one way a call fills a global memory block for its caller: allocated with the result flags,
// locked while it is written, handed over unlocked, and each failure of the allocation or the
// lock reported (or not) as the call's rules say.
#pragma once

#include <cstdint>
#include <string_view>

#include "notefile/failure_report.h"
#include "platform/global_block.h"

namespace vellix {

// What becomes of a block that was allocated but cannot be locked: it is never written, and either
// freed (the caller gets 0) or handed over as allocated, holding only zeros (the empty text).
enum class UnlockableBlock { kFree, kHandOver };

// The boxes of a block that cannot be had (caption "Error"): an empty text shows none.
struct ResultBlockBoxes {
  std::string_view allocFailed;
  std::string_view lockFailed;
};

// A block handed over, or 0; filled tells whether fill wrote it.
struct HandedBlock {
  VxHandle handle = 0;
  bool filled = false;
};

// Allocates a zero-filled block of bytes (kResultBlockFlags), locks it and lets fill(char* data)
// write it; fill returns false when the block has nothing to give, and it is then freed (0). A
// block that cannot be allocated gives 0; one that cannot be locked is freed or handed over, as
// ifUnlockable says; each shows its box of boxes first.
template <typename Fill>
HandedBlock FillResultBlock(std::uint32_t bytes, const ResultBlockBoxes& boxes,
                            UnlockableBlock ifUnlockable, Fill fill) {
  const auto report = [](std::string_view text) {
    if (!text.empty()) ReportFailure(StatusCode::kOutOfMemory, std::string(text), kErrorCaption);
  };
  GlobalBlock block(kResultBlockFlags, bytes);
  if (!block.ok()) {
    report(boxes.allocFailed);
    return {};
  }
  {
    const LockedBlock locked(block.handle());
    if (!locked.ok()) {
      report(boxes.lockFailed);
      return {ifUnlockable == UnlockableBlock::kHandOver ? block.Release() : VxHandle{0}, false};
    }
    if (!fill(locked.data())) return {};  // the block goes with its owner
  }
  return {block.Release(), true};
}

}  // namespace vellix
