// Handing a list text to the caller in a result block.
#pragma once

#include <cstdint>
#include <string_view>

#include "notefile/result_block.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// A new result block (movable, zero-initialised, shareable) of `bytes` bytes, or of text.size() + 1
// when the text needs more, holding text and its terminating zero; returned unlocked, the caller's
// to free. 0 when it cannot be allocated, or cannot be locked and ifUnlockable is kFree. Nothing
// is reported.
VxHandle TextInResultBlock(std::string_view text, std::uint32_t bytes,
                           UnlockableBlock ifUnlockable);

}  // namespace vellix
