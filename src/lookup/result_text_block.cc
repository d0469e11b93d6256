// Copying a list text into a result block.
#include "lookup/result_text_block.h"

#include <algorithm>

#include "notefile/result_block.h"

namespace vellix {

VxHandle TextInResultBlock(std::string_view text, std::uint32_t bytes,
                           UnlockableBlock ifUnlockable) {
  // The lists are a few kilobytes at most; a text the platform could not hand out fails the
  // allocation below instead of wrapping the size.
  const std::size_t needed = std::max<std::size_t>(bytes, text.size() + 1);
  if (needed > kMaxBlockBytes) return 0;
  return FillResultBlock(static_cast<std::uint32_t>(needed), {}, ifUnlockable,
                         [&](char* data) {
                           // The block is zero-initialised: the zero after the text is there.
                           text.copy(data, text.size());
                           return true;
                         })
      .handle;
}

}  // namespace vellix
