// The result blocks of the passage calls: a VxResultHeader, the records, then the texts they point
// to. One writer serves the notes of a passage and the hits of a search; another the marks of a
// chapter, whole or set by set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notefile/note_file.h"
#include "notefile/note_file_code.h"
#include "notefile/passage_notes.h"
#include "scripture/inline_string.h"
#include "scripture/verse_decoder.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// The notes a passage query or a search found, file after file in the order of the open files:
// the notes of each file are appended, then the file is closed with its code. The keys are kept
// in one array of their own, since a call without texts needs nothing else of a note and a small
// array leaves the caches to the pages being read; texts and lengths are kept only when asked
// for, and the offsets of first matches only for search hits.
class FoundNotes {
 public:
  // withDates false: ReadDates reads nothing (the marks of a chapter need no dates).
  explicit FoundNotes(bool withTexts, bool withDates = true) noexcept
      : withTexts(withTexts), withDates(withDates) {}

  void Append(StoredNote note);
  // Notes without texts, by their keys alone.
  void AppendKeys(const std::vector<NoteKey>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  }
  // A search hit: the note and the byte offset of its first match.
  void AppendHit(StoredNote note, std::int32_t matchOffset);
  // The notes appended since the last EndFile are the file's of code.
  void EndFile(const NoteFileCode& code);
  // Right before EndFile: reads the made and changed times of the notes appended since the last
  // EndFile from file's history (note_history_dates.cc), in the read scope their records were
  // read in when it is open: a fingerprinted note's record is then not read again. false,
  // reported, when a read failed.
  // first and last, when given, are the passage the notes were found overlapping, which lets the
  // notes ending inside it be dated together.
  bool ReadDates(NoteFile& file, VerseIndex first = kNoVerse, VerseIndex last = kNoVerse);
  // The times of the note at index; 0 for one not known or not read.
  std::int64_t MadeTimeOf(std::size_t index) const noexcept {
    return index < dates.size() ? dates[index].first : 0;
  }
  std::int64_t ChangedTimeOf(std::size_t index) const noexcept {
    return index < dates.size() ? dates[index].second : 0;
  }

  bool WithTexts() const noexcept { return withTexts; }
  const std::vector<NoteKey>& Keys() const noexcept { return keys; }
  // The text kept of the note at index and its whole length (empty and 0 without texts), and the
  // offset of its first match (-1 but for search hits).
  std::string_view TextOf(std::size_t index) const noexcept {
    return index < texts.size() ? std::string_view(texts[index]) : std::string_view();
  }
  std::uint32_t LengthOf(std::size_t index) const noexcept {
    return index < lengths.size() ? lengths[index] : 0;
  }
  std::int32_t MatchOffsetOf(std::size_t index) const noexcept {
    return index < matchOffsets.size() ? matchOffsets[index] : -1;
  }
  // For each note, the number of the file it came from (0 for the first file closed), or the count
  // of files for notes appended after the last EndFile; and the code of a file by its number
  // (empty past the last).
  std::vector<std::uint32_t> FileOfEachNote() const;
  const NoteFileCode& CodeOfFile(std::size_t file) const noexcept;

 private:
  // The fingerprint of the record of the note at index as its scan read it, or null.
  const std::uint64_t* FingerprintOf(std::size_t index) const noexcept {
    return index < fingerprints.size() && fingerprints[index] ? &*fingerprints[index] : nullptr;
  }

  bool withTexts;
  bool withDates;
  std::vector<NoteKey> keys;
  std::vector<std::string> texts;                          // with texts: one per note
  std::vector<std::uint32_t> lengths;                      // with texts: one per note
  std::vector<std::optional<std::uint64_t>> fingerprints;  // with texts: one per note, if read
  std::vector<std::int32_t> matchOffsets;  // empty, or one per note up to the last hit
  std::vector<std::size_t> fileEnds;       // per file: the index past its last note
  std::vector<NoteFileCode> fileCodes;
  std::vector<std::pair<std::int64_t, std::int64_t>> dates;  // made, changed; up to the last read
};

// How many records a block of notes takes, and what becomes of the records past them: cut
// (VX_RESULT_CUT: they are lost to the caller), or, for a page, left for the next page
// (VX_RESULT_MORE).
struct RecordLimit {
  std::size_t maxRecords = SIZE_MAX;
  bool paged = false;
};
// The records a block holds: how many, and the index in the FoundNotes of the last of them.
struct PlacedRecords {
  std::size_t count = 0;
  std::size_t lastIndex = 0;
};

// A new result block holding one VxNoteRecord per found note, in Bible order (by first verse,
// then last verse, then the order of the files), each with its code, full reference, match offset
// and, when found was made with texts, its text. Records past limit.maxRecords, or that would take
// the block past VX_RESULT_BLOCK_MAX, are left off from the end on, with VX_RESULT_CUT (or
// VX_RESULT_MORE when limit.paged) in the header's flags along with flags; placed, when given,
// receives what the block holds. 0 when the block cannot be allocated or locked, reported
// ("GlobalAlloc Error in " or "GlobalLock Error in " and callName, caption "Error").
VxHandle NoteRecordBlock(const FoundNotes& found, std::uint32_t flags, std::string_view callName,
                         const RecordLimit& limit = {}, PlacedRecords* placed = nullptr);

// A new result block holding records of one fixed size without texts (VxVerseMark,
// VxSetVerseMark), with flags; failures as above.
VxHandle FixedRecordBlock(const void* records, std::size_t count, std::size_t recordSize,
                          std::uint32_t flags, std::string_view callName);
template <typename Record>
VxHandle FixedRecordBlock(const std::vector<Record>& records, std::uint32_t flags,
                          std::string_view callName) {
  return FixedRecordBlock(records.data(), records.size(), sizeof(Record), flags, callName);
}

// A new result block of bytes bytes, written by fill while it is locked; failures as above.
VxHandle FilledResultBlock(std::size_t bytes, std::string_view callName,
                           const std::function<void(char* block)>& fill);
// The VxResultHeader at the start of a block.
void PutResultHeader(char* block, std::uint32_t count, std::size_t bytesUsed, std::uint32_t flags,
                     std::size_t recordSize);

}  // namespace vellix
