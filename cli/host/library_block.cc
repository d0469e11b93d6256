/*
 * Copies texts out of the library's memory blocks and into them, pairing each successful lock with
 * an unlock and freeing each block once.
 */
#include "host/library_block.h"

#include <cstring>
#include <limits>

namespace vellix::cli {

std::optional<BlockText> TakeBlock(VxHandle block) {
  if (block == 0) return std::nullopt;
  std::optional<BlockText> result;
  // The size bounds the search for the zero byte, as a full block may have none.
  const std::uint32_t size = VxGlobalSize(block);
  if (const auto* bytes = static_cast<const char*>(VxGlobalLock(block))) {
    result = BlockText{std::string(bytes, ::strnlen(bytes, size)), size};
    VxGlobalUnlock(block);
  }
  // Outside the if, so that a block that cannot be locked is freed too.
  VxGlobalFree(block);
  return result;
}

std::optional<std::string> TakeBlockText(VxHandle block) {
  std::optional<BlockText> taken = TakeBlock(block);
  if (!taken) return std::nullopt;
  return std::move(taken->text);
}

std::string TextInBlock(const char* block, std::uint32_t used, std::uint32_t offset) {
  // Also keeps used - offset from wrapping below zero: with 40 bytes used, offset 38 reads at most
  // 2.
  if (offset == 0 || offset >= used) return {};
  return std::string(block + offset, strnlen(block + offset, used - offset));
}

TextBlock::TextBlock(std::string_view text) {
  // The size plus the zero must fit in 32 bits; 4294967295 + 1 would wrap to 0.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return;
  handle_ =
      VxGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<std::uint32_t>(text.size() + 1));
  if (handle_ == 0) return;
  auto* bytes = static_cast<char*>(VxGlobalLock(handle_));
  if (bytes == nullptr) {
    VxGlobalFree(handle_);
    handle_ = 0;
    return;
  }
  // Copies no terminator: the zero-initialised extra byte is the terminator.
  std::memcpy(bytes, text.data(), text.size());
  VxGlobalUnlock(handle_);
}

TextBlock::~TextBlock() {
  if (handle_ != 0) VxGlobalFree(handle_);
}

}  // namespace vellix::cli
