// The global memory blocks of the library, on the host side. A block the library returns belongs
// to vellix, which reads it once and frees it at once; a block vellix hands to the library stays
// vellix's and is freed when its owner goes.
#ifndef VELLIX_CLI_HOST_LIBRARY_BLOCK_H
#define VELLIX_CLI_HOST_LIBRARY_BLOCK_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {

// The size of the block in which the library returns a note (GETNOTE, GETSUMMARY of a file that
// has a summary record).
inline constexpr std::uint32_t kNoteBlockSize = 30000;

struct BlockText {
  std::string text;    // up to the first zero byte, or the whole block when it has none
  std::uint32_t size;  // the block's size
};

// Reads the text of a block the library returned and frees the block. nullopt for the handle 0,
// or for a block that cannot be locked (freed all the same).
std::optional<BlockText> TakeBlock(VxHandle block);
// The text alone.
std::optional<std::string> TakeBlockText(VxHandle block);

// The zero-terminated text at offset in a locked result block of the passage and set calls,
// within its used bytes; empty for offset 0 or one outside them.
std::string TextInBlock(const char* block, std::uint32_t used, std::uint32_t offset);

// A block holding a text and its terminating zero, for SAVESUMMARYINFO; freed with its owner.
class TextBlock {
 public:
  explicit TextBlock(std::string_view text);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // 0 when the block could not be allocated or written.
  VxHandle handle() const { return handle_; }

 private:
  VxHandle handle_ = 0;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_LIBRARY_BLOCK_H
