// Writing the result blocks of the passage calls.
#include "lookup/note_record_block.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "notefile/failure_report.h"
#include "notefile/result_block.h"
#include "reftext/note_key.h"
#include "scripture/verse_decoder.h"

namespace vellix {
namespace {

static_assert(VX_RESULT_BLOCK_MAX == kMaxBlockBytes,
              "the limit the header names is the platform's");
static_assert(NoteFileCode::kMaxLength < VX_CODE_FIELD_SIZE, "a code and its zero fit the field");

// About the length of most references ("1 Corinthians 13:4-7"), to size the buffer of all of them.
constexpr std::size_t kTypicalReferenceLength = 20;

}  // namespace

namespace {

// A block of bytes that fill writes; its failures show "GlobalAlloc Error in " or "GlobalLock Error
// in " and callName.
template <typename Fill>
VxHandle FilledBlock(std::size_t bytes, std::string_view callName, Fill fill) {
  const std::string allocFailed = "GlobalAlloc Error in " + std::string(callName);
  const std::string lockFailed = "GlobalLock Error in " + std::string(callName);
  return FillResultBlock(static_cast<std::uint32_t>(bytes), {allocFailed, lockFailed},
                         UnlockableBlock::kFree,
                         [&](char* data) {
                           fill(data);
                           return true;
                         })
      .handle;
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

void FoundNotes::Append(StoredNote note) {
  keys.push_back(note.key);
  if (withTexts) {
    texts.push_back(std::move(note.text));
    lengths.push_back(note.length);
    fingerprints.push_back(note.fingerprinted ? std::optional(note.fingerprint) : std::nullopt);
  }
}

void FoundNotes::AppendHit(StoredNote note, std::int32_t matchOffset) {
  matchOffsets.resize(keys.size(), -1);
  Append(std::move(note));
  matchOffsets.push_back(matchOffset);
}

void FoundNotes::EndFile(const NoteFileCode& code) {
  fileEnds.push_back(keys.size());
  fileCodes.push_back(code);
}

std::vector<std::uint32_t> FoundNotes::FileOfEachNote() const {
  std::vector<std::uint32_t> files(keys.size(), static_cast<std::uint32_t>(fileEnds.size()));
  std::size_t from = 0;
  for (std::size_t file = 0; file < fileEnds.size(); ++file) {
    std::fill(files.begin() + static_cast<std::ptrdiff_t>(from),
              files.begin() + static_cast<std::ptrdiff_t>(fileEnds[file]),
              static_cast<std::uint32_t>(file));
    from = fileEnds[file];
  }
  return files;
}

const NoteFileCode& FoundNotes::CodeOfFile(std::size_t file) const noexcept {
  static const NoteFileCode kNone;
  return file < fileCodes.size() ? fileCodes[file] : kNone;
}

namespace {

// The indexes of notes in Bible order: by first verse, then last verse, then index, which is the
// order of the files, since the notes of each file follow those of the files before it. A sort
// of the 32-bit (first, last) keys in four stable passes of one byte each, on words that carry
// the index in their low half, takes a fraction of a comparison sort's time on the thousands of
// notes of a book. (2^32 notes would take hundreds of gigabytes before an index could wrap.)
std::vector<std::uint32_t> BibleOrder(const std::vector<NoteKey>& keys) {
  std::vector<std::uint64_t> words;
  words.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // (first, last) is the key with its halves swapped.
    const NoteKey key = keys[i];
    const std::uint64_t firstLast = std::uint64_t{key.First()} << 16 | key.Last();
    words.push_back(firstLast << 32 | static_cast<std::uint32_t>(i));
  }
  std::vector<std::uint64_t> sorted(words.size());
  for (unsigned shift = 32; shift < 64; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (const std::uint64_t word : words) ++starts[((word >> shift) & 0xFF) + 1];
    for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (const std::uint64_t word : words) sorted[starts[(word >> shift) & 0xFF]++] = word;
    words.swap(sorted);
  }
  std::vector<std::uint32_t> order;
  order.reserve(words.size());
  for (const std::uint64_t word : words) order.push_back(static_cast<std::uint32_t>(word));
  return order;
}

}  // namespace

VxHandle NoteRecordBlock(const FoundNotes& found, std::uint32_t flags, std::string_view callName,
                         const RecordLimit& limit, PlacedRecords* placedRecords) {
  const bool withText = found.WithTexts();
  const std::vector<NoteKey>& keys = found.Keys();
  const std::vector<std::uint32_t> order = BibleOrder(keys);
  // Every reference is printed straight into one buffer, and each record keeps where its text
  // begins. Notes in Bible order that share a key stand side by side, so a key is printed once for
  // all its files.
  InlineString references;
  references.Reserve(keys.size() * kTypicalReferenceLength);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // offset and length in references
  placed.reserve(keys.size());
  VerseDecoder decoder;
  // The records that fit: each adds its record, its reference and its text, with their zeros.
  std::size_t bytes = sizeof(VxResultHeader);
  NoteKey printedKey = 0;
  std::pair<std::uint32_t, std::uint32_t> printed{0, 0};
  const std::uint32_t leftOff = limit.paged ? VX_RESULT_MORE : VX_RESULT_CUT;
  for (const std::uint32_t index : order) {
    if (placed.size() == limit.maxRecords) {
      flags |= leftOff;
      break;
    }
    const NoteKey key = keys[index];
    if (placed.empty() || key != printedKey) {
      const std::size_t at = references.size();
      AppendFullReference(references, key, decoder);
      printedKey = key;
      printed = {static_cast<std::uint32_t>(at),
                 static_cast<std::uint32_t>(references.size() - at)};
    }
    const std::size_t more =
        sizeof(VxNoteRecord) + printed.second + 1 + (withText ? found.TextOf(index).size() + 1 : 0);
    if (bytes + more > kMaxBlockBytes) {
      flags |= leftOff;
      break;
    }
    bytes += more;
    placed.push_back(printed);
  }
  const std::size_t count = placed.size();
  if (placedRecords != nullptr) *placedRecords = {count, count == 0 ? 0 : order[count - 1]};
  return FilledBlock(bytes, callName, [&](char* block) {
    PutHeader(block, static_cast<std::uint32_t>(count), bytes, flags, sizeof(VxNoteRecord));
    std::size_t textAt = sizeof(VxResultHeader) + count * sizeof(VxNoteRecord);
    const auto putText = [&](std::string_view text) {
      const std::size_t at = textAt;
      text.copy(block + at, text.size());  // the zero after it is there: the block is zeroed
      textAt += text.size() + 1;
      return static_cast<std::uint32_t>(at);
    };
    const std::string_view allReferences = references.View();
    const std::vector<std::uint32_t> files = found.FileOfEachNote();
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t index = order[i];
      const NoteKey key = keys[index];
      VxNoteRecord record{};
      const std::string_view code = found.CodeOfFile(files[index]).View();
      code.copy(record.code, std::min(code.size(), sizeof record.code - 1));
      record.firstVerse = key.First();
      record.lastVerse = key.Last();
      record.referenceOffset = putText(allReferences.substr(placed[i].first, placed[i].second));
      if (withText) {
        const std::string_view text = found.TextOf(index);
        record.textOffset = putText(text);
        record.textLength = static_cast<std::uint32_t>(text.size());
        record.noteLength = found.LengthOf(index);
      }
      record.matchOffset = found.MatchOffsetOf(index);
      record.madeTime = found.MadeTimeOf(index);
      record.changedTime = found.ChangedTimeOf(index);
      std::memcpy(block + sizeof(VxResultHeader) + i * sizeof(VxNoteRecord), &record,
                  sizeof record);
    }
  });
}

VxHandle FixedRecordBlock(const void* records, std::size_t count, std::size_t recordSize,
                          std::uint32_t flags, std::string_view callName) {
  const std::size_t bytes = sizeof(VxResultHeader) + count * recordSize;
  return FilledBlock(bytes, callName, [&](char* block) {
    PutHeader(block, static_cast<std::uint32_t>(count), bytes, flags, recordSize);
    if (count != 0) std::memcpy(block + sizeof(VxResultHeader), records, count * recordSize);
  });
}

VxHandle FilledResultBlock(std::size_t bytes, std::string_view callName,
                           const std::function<void(char* block)>& fill) {
  return FilledBlock(bytes, callName, fill);
}

void PutResultHeader(char* block, std::uint32_t count, std::size_t bytesUsed, std::uint32_t flags,
                     std::size_t recordSize) {
  PutHeader(block, count, bytesUsed, flags, recordSize);
}

}  // namespace vellix
