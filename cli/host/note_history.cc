/*
 * Reads the versions of a note and the deleted notes from the library's result blocks, and
 * restores a version. Both readers go through TakeRecords, which copies everything out before it
 * frees the block, so the returned entries own their texts.
 */
#include "host/note_history.h"

#include <algorithm>
#include <cstring>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The returned string is a copy and outlives the block; the range test also keeps the subtraction
// from wrapping.
std::string TextAt(const char* block, std::uint32_t used, std::uint32_t offset) {
  if (offset == 0 || offset >= used) return {};
  return std::string(block + offset, strnlen(block + offset, used - offset));
}

// Reads the records of a result block of the history calls and frees it; nullopt for handle 0.
template <typename Record, typename Entry, typename Read>
std::optional<std::vector<Entry>> TakeRecords(VxHandle handle, Read read) {
  if (handle == 0) return std::nullopt;
  // Stays nullopt if the block cannot be locked; a block with no records gives an empty vector
  // instead.
  std::optional<std::vector<Entry>> entries;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  if (block != nullptr) {
    entries.emplace();
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    // The header's own count of bytes is capped at the real size of the block, so no later offset
    // reaches beyond it.
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    for (std::uint32_t i = 0; i < header.count; ++i) {
      // Steps by the record size the block states, which may be larger than Record. With a 16-byte
      // header and records of 40 bytes, record 2 starts at 96.
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      // A record size that is too small, or a record that runs past the used bytes, ends the
      // reading; the entries before it are kept.
      if (header.recordSize < sizeof(Record) || at + sizeof(Record) > used) break;
      Record record;
      // Copied rather than cast, so the record's place in the block need not be aligned.
      std::memcpy(&record, block + at, sizeof record);
      entries->push_back(
          read(record, [&](std::uint32_t offset) { return TextAt(block, used, offset); }));
    }
    VxGlobalUnlock(handle);
  }
  VxGlobalFree(handle);
  return entries;
}

}  // namespace

std::optional<std::vector<NoteVersionRead>> NoteVersions(const NoteAddress& address) {
  return TakeRecords<VxNoteVersion, NoteVersionRead>(
      VxNoteVersions(address.Request().c_str()), [](const VxNoteVersion& r, auto textAt) {
        return NoteVersionRead{r.version, r.time, r.kind, textAt(r.textOffset)};
      });
}

std::optional<std::vector<TrashedNote>> DeletedNotes(std::string_view code) {
  // A string_view need not end in a zero, which the call's C string needs.
  const std::string codeText(code);
  return TakeRecords<VxDeletedNote, TrashedNote>(
      VxDeletedNotes(codeText.c_str()), [](const VxDeletedNote& r, auto textAt) {
        // The code may fill its field without a closing zero, so its length is bounded by the
        // field.
        return TrashedNote{std::string(r.code, strnlen(r.code, sizeof r.code)),
                           textAt(r.referenceOffset), r.version, r.time, textAt(r.textOffset)};
      });
}

VxNoteChange RestoreNote(const NoteAddress& address, std::int64_t version,
                         const std::optional<std::string>& expected) {
  // As with a conditional save, a null pointer means that the passage is expected to have no note.
  return ChangeOf(
      VxRestoreNote(address.Request().c_str(), version, expected ? expected->c_str() : nullptr));
}

// The names are literals, so the view stays valid; a kind not listed here reads as "unknown".
std::string_view ChangeKindName(std::uint32_t kind) {
  switch (kind) {
    case VX_KIND_MADE:
      return "made";
    case VX_KIND_REPLACED:
      return "replaced";
    case VX_KIND_DELETED:
      return "deleted";
    case VX_KIND_RESTORED:
      return "restored";
    default:
      return "unknown";
  }
}

}  // namespace vellix::cli
