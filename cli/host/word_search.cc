/*
 * Runs a word search a page at a time, with position_ carrying the place from one library call to
 * the next. NextPage copies a page out of the library's block, frees the block and sets done_ when
 * nothing more is to come. It does not look at done_ itself, so a caller's loop has to ask Done().
 */
#include "host/word_search.h"

#include <algorithm>
#include <cstring>

namespace vellix::cli {
namespace {

std::string TextAt(const char* block, std::uint32_t used, std::uint32_t offset) {
  // Offset 0 lies in the header, so it stands for no text.
  if (offset == 0 || offset >= used) return {};
  return std::string(block + offset, strnlen(block + offset, used - offset));
}

}  // namespace

WordSearch::WordSearch(std::string query, std::string passage, std::string code,
                       std::uint16_t flags, std::uint32_t pageHits)
    : query_(std::move(query)),
      passage_(std::move(passage)),
      code_(std::move(code)),
      flags_(flags),
      pageHits_(pageHits) {
  // The struct's size is filled in before the first call, and GoOnAfter sets it again after
  // copying a place.
  position_.size = sizeof position_;
}

void WordSearch::GoOnAfter(const VxWordPosition& place) {
  position_ = place;
  position_.size = sizeof position_;
}

std::optional<WordPage> WordSearch::NextPage() {
  const VxHandle handle = VxSearchWords(query_.c_str(), passage_.c_str(), code_.c_str(), flags_,
                                        VX_NOTE_MAX_LENGTH, pageHits_, &position_);
  if (handle == 0) {
    done_ = true;
    return std::nullopt;
  }
  std::optional<WordPage> page;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  if (block != nullptr) {
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    page.emplace();
    page->more = (header.flags & VX_RESULT_MORE) != 0;
    for (std::uint32_t i = 0; i < header.count; ++i) {
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      if (header.recordSize < sizeof(VxWordHit) || at + sizeof(VxWordHit) > used) break;
      VxWordHit record;
      std::memcpy(&record, block + at, sizeof record);
      WordHitOfPage hit;
      hit.code.assign(record.note.code, strnlen(record.note.code, sizeof record.note.code));
      hit.ref = TextAt(block, used, record.note.referenceOffset);
      // The text is copied by its stated length, not up to a zero byte; one that would pass the
      // used bytes stays empty while the hit is kept.
      if (record.note.textOffset != 0 && record.note.textOffset + record.note.textLength <= used) {
        hit.text.assign(block + record.note.textOffset, record.note.textLength);
      }
      for (std::uint32_t m = 0; m < record.matchCount; ++m) {
        const std::size_t matchAt = record.matchesOffset + std::size_t{m} * sizeof(VxWordMatch);
        // A match entry beyond the used bytes ends this list only; the hit keeps the matches
        // before it.
        if (matchAt + sizeof(VxWordMatch) > used) break;
        VxWordMatch match;
        std::memcpy(&match, block + matchAt, sizeof match);
        hit.matches.emplace_back(match.offset, match.length);
      }
      hit.score = record.score;
      page->hits.push_back(std::move(hit));
    }
    VxGlobalUnlock(handle);
  }
  VxGlobalFree(handle);
  // A block that could not be locked leaves page empty and ends the search, as a last page does.
  if (!page || !page->more) done_ = true;
  return page;
}

}  // namespace vellix::cli
