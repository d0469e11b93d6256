// Writing the result blocks of the passage calls.
#include "lookup/note_record_block.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "notefile/failure_report.h"
#include "platform/global_block.h"
#include "reftext/verse_range.h"

namespace vellix {
namespace {

static_assert(VX_RESULT_BLOCK_MAX == kMaxBlockBytes,
              "the limit the header names is the platform's");
static_assert(NoteFileCode::kMaxLength < VX_CODE_FIELD_SIZE, "a code and its zero fit the field");

// A reference text has room for both book names, chapters and verses: never cut.
constexpr std::uint8_t kFullReferenceWidth = 255;

}  // namespace

InlineString FullReferenceText(NoteKey key) {
  VerseValue first;
  VerseValue last;
  first.Set(static_cast<std::uint16_t>(key & 0xFFFF));
  last.Set(static_cast<std::uint16_t>(key >> 16));
  return VerseRange(first, last).ToText(kFullReferenceWidth);
}

std::string FullReference(NoteKey key) { return FullReferenceText(key).ToString(); }

namespace {

// Allocates and locks a block of bytes and lets fill write it; the block is the caller's after.
template <typename Fill>
VxHandle FilledBlock(std::size_t bytes, std::string_view callName, Fill fill) {
  GlobalBlock block(kResultBlockFlags, static_cast<std::uint32_t>(bytes));
  if (!block.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalAlloc Error in " + std::string(callName),
                  kErrorCaption);
    return 0;
  }
  {
    LockedBlock locked(block.handle());
    if (!locked.ok()) {
      ReportFailure(StatusCode::kOutOfMemory, "GlobalLock Error in " + std::string(callName),
                    kErrorCaption);
      return 0;  // the block goes with its owner
    }
    fill(locked.data());
  }
  return block.Release();
}

void PutHeader(char* at, std::uint32_t count, std::size_t bytesUsed, std::uint32_t flags,
               std::size_t recordSize) {
  VxResultHeader header{};
  header.count = count;
  header.bytesUsed = static_cast<std::uint32_t>(bytesUsed);
  header.flags = flags;
  header.recordSize = static_cast<std::uint32_t>(recordSize);
  std::memcpy(at, &header, sizeof header);
}

}  // namespace

void SortInBibleOrder(std::vector<PassageMatch>& notes) {
  // Sorting small (first, last, position) keys with the index as the last tie-break, then moving
  // each note once, costs a fraction of sorting the notes themselves.
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const PassageMatch& found = notes[i];
    const std::uint64_t key = std::uint64_t{found.note.First()} << 48 |
                              std::uint64_t{found.note.Last()} << 32 |
                              std::min<std::uint64_t>(found.filePosition, 0xFFFFFFFF);
    order.emplace_back(key, i);
  }
  std::sort(order.begin(), order.end());
  std::vector<PassageMatch> sorted;
  sorted.reserve(notes.size());
  for (const auto& [key, index] : order) sorted.push_back(std::move(notes[index]));
  notes = std::move(sorted);
}

VxHandle NoteRecordBlock(const std::vector<PassageMatch>& notes, bool withText, std::uint32_t flags,
                         std::string_view callName) {
  // Every reference goes into one buffer, and each record keeps where its text begins. Notes in
  // Bible order that share a key stand side by side, so a key is printed once for all its files.
  std::string references;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // offset and length in references
  placed.reserve(notes.size());
  // The records that fit: each adds its record, its reference and its text, with their zeros.
  std::size_t bytes = sizeof(VxResultHeader);
  NoteKey printedKey = 0;
  std::pair<std::uint32_t, std::uint32_t> printed{0, 0};
  for (const PassageMatch& found : notes) {
    if (placed.empty() || found.note.key != printedKey) {
      const std::size_t at = references.size();
      references += FullReferenceText(found.note.key).View();
      printedKey = found.note.key;
      printed = {static_cast<std::uint32_t>(at),
                 static_cast<std::uint32_t>(references.size() - at)};
    }
    const std::size_t more =
        sizeof(VxNoteRecord) + printed.second + 1 + (withText ? found.note.text.size() + 1 : 0);
    if (bytes + more > kMaxBlockBytes) {
      flags |= VX_RESULT_CUT;
      break;
    }
    bytes += more;
    placed.push_back(printed);
  }
  const std::size_t count = placed.size();
  return FilledBlock(bytes, callName, [&](char* block) {
    PutHeader(block, static_cast<std::uint32_t>(count), bytes, flags, sizeof(VxNoteRecord));
    std::size_t textAt = sizeof(VxResultHeader) + count * sizeof(VxNoteRecord);
    const auto putText = [&](std::string_view text) {
      const std::size_t at = textAt;
      text.copy(block + at, text.size());  // the zero after it is there: the block is zeroed
      textAt += text.size() + 1;
      return static_cast<std::uint32_t>(at);
    };
    const std::string_view allReferences(references);
    for (std::size_t i = 0; i < count; ++i) {
      const PassageMatch& found = notes[i];
      VxNoteRecord record{};
      const std::string_view code = found.code.View();
      code.copy(record.code, std::min(code.size(), sizeof record.code - 1));
      record.firstVerse = found.note.First();
      record.lastVerse = found.note.Last();
      record.referenceOffset = putText(allReferences.substr(placed[i].first, placed[i].second));
      if (withText) {
        record.textOffset = putText(found.note.text);
        record.textLength = static_cast<std::uint32_t>(found.note.text.size());
        record.noteLength = found.note.length;
      }
      record.matchOffset = found.matchOffset;
      std::memcpy(block + sizeof(VxResultHeader) + i * sizeof(VxNoteRecord), &record,
                  sizeof record);
    }
  });
}

VxHandle VerseMarkBlock(const std::vector<VxVerseMark>& marks, std::uint32_t flags,
                        std::string_view callName) {
  const std::size_t bytes = sizeof(VxResultHeader) + marks.size() * sizeof(VxVerseMark);
  return FilledBlock(bytes, callName, [&](char* block) {
    PutHeader(block, static_cast<std::uint32_t>(marks.size()), bytes, flags, sizeof(VxVerseMark));
    if (!marks.empty()) {
      std::memcpy(block + sizeof(VxResultHeader), marks.data(), marks.size() * sizeof(VxVerseMark));
    }
  });
}

}  // namespace vellix
