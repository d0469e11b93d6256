// Handing a list text to the caller in a result block.
#pragma once

#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// What becomes of a block that was allocated but cannot be locked: it is never written, and either
// freed (the caller gets 0) or handed over as allocated, holding only zeros (the empty text).
enum class UnlockableBlock { kFree, kHandOver };

// A new result block (movable, zero-initialised, shareable) of `bytes` bytes, or of text.size() + 1
// when the text needs more, holding text and its terminating zero; returned unlocked, the caller's
// to free. 0 when it cannot be allocated, or cannot be locked and ifUnlockable is kFree. Nothing
// is reported.
VxHandle TextInResultBlock(std::string_view text, std::uint32_t bytes,
                           UnlockableBlock ifUnlockable);

}  // namespace vellix
