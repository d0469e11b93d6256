// Writing the result blocks of the history calls.
#include "lookup/note_history_blocks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/note_record_block.h"
#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/note_history.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "platform/global_block.h"
#include "reftext/reference.h"

namespace vellix {
namespace {

// A record of type Record for each entry, with its texts after the records; the entries past
// the block's limit are left off, with VX_RESULT_CUT. place(record, entry, putText) fills a record,
// calling putText(text) for each text, which stores it and returns its offset.
template <typename Record, typename Entry, typename TextsOf, typename Place>
VxHandle RecordsBlock(const std::vector<Entry>& entries, TextsOf textBytes, Place place,
                      std::string_view callName) {
  std::size_t bytes = sizeof(VxResultHeader);
  std::size_t count = 0;
  std::uint32_t flags = 0;
  // Sizes are added up first so that the block is allocated once at its final length. The pass
  // stops at the first entry that does not fit and tries no later, smaller one, so the block holds
  // an unbroken run from the start of entries.
  for (const Entry& entry : entries) {
    const std::size_t more = sizeof(Record) + textBytes(entry);
    if (bytes + more > VX_RESULT_BLOCK_MAX) {
      flags |= VX_RESULT_CUT;
      break;
    }
    bytes += more;
    ++count;
  }
  // Without entries this still makes a block, the bare header with a count of 0, which keeps an
  // empty result apart from the 0 of a failure.
  GlobalBlock block(kResultBlockFlags, static_cast<std::uint32_t>(bytes));
  if (!block.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalAlloc Error in " + std::string(callName),
                  kErrorCaption);
    return 0;
  }
  LockedBlock locked(block.handle());
  if (!locked.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalLock Error in " + std::string(callName),
                  kErrorCaption);
    return 0;
  }
  char* at = locked.data();
  const VxResultHeader header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(bytes),
                              flags, sizeof(Record)};
  std::memcpy(at, &header, sizeof header);
  // Texts begin behind the last record kept: with 5 entries of which 3 fit, at the header's size
  // plus 3 records. textBytes must have counted text.size() + 1 for each putText that place makes,
  // since the block was sized from it.
  std::size_t textAt = sizeof(VxResultHeader) + count * sizeof(Record);
  const auto putText = [&](std::string_view text) {
    const std::size_t offset = textAt;
    text.copy(at + offset, text.size());  // the block is zeroed: the zero after it is there
    textAt += text.size() + 1;
    return static_cast<std::uint32_t>(offset);
  };
  for (std::size_t i = 0; i < count; ++i) {
    // Value-initialized, so a field that place leaves alone reaches the caller as zero.
    Record record{};
    place(record, entries[i], putText);
    std::memcpy(at + sizeof(VxResultHeader) + i * sizeof(Record), &record, sizeof record);
  }
  return block.Release();
}

constexpr const char* kVersionsCall = "VxNoteVersions";
constexpr const char* kDeletedCall = "VxDeletedNotes";

VxHandle NoVersions() {
  return RecordsBlock<VxNoteVersion>(
      std::vector<NoteVersion>(), [](const NoteVersion&) { return 0; },
      [](VxNoteVersion&, const NoteVersion&, auto&) {}, kVersionsCall);
}

}  // namespace

VxHandle NoteVersionsBlock(std::string_view request) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  if (Status splitted = SplitNoteRequest(request, split); !splitted.ok()) {
    ReportFailure(splitted, kErrorCaption);
    return 0;
  }
  NoteFile* file = TheNoteFileList().FindByCode(split.code);
  const Reference reference(split.reference);
  // A code that no file has, a reference that names no note record and the summary record all give
  // an empty block, and nothing is reported.
  if (file == nullptr || !reference.NamesNoteRecord() || reference.Key() == kSummaryKey) {
    return NoVersions();
  }
  file->Activate();
  std::vector<NoteVersion> versions;
  {
    // Begun only after the activation, during which the host may close files, and ended before the
    // block is built.
    const NoteFileReadScope scope(*file);
    if (!NoteVersions(*file, reference.Key(), versions, reference.Text()).ok()) return 0;
  }
  return RecordsBlock<VxNoteVersion>(
      versions, [](const NoteVersion& v) { return v.text.size() + 1; },
      [](VxNoteVersion& record, const NoteVersion& v, auto& putText) {
        record.version = v.id;
        record.time = v.time;
        record.kind = static_cast<std::uint32_t>(v.kind);
        record.textOffset = putText(v.text);
        record.textLength = static_cast<std::uint32_t>(v.text.size());
      },
      kVersionsCall);
}

VxHandle DeletedNotesBlock(std::string_view code) {
  const NoteFileList::Use use(TheNoteFileList());
  // The code and reference are kept beside the note because records are written only after all
  // files are read and their notes sorted together.
  struct Entry {
    NoteFileCode code;
    DeletedNote note;
    std::string reference;
  };
  std::vector<Entry> entries;
  NoteFileList& list = TheNoteFileList();
  for (std::size_t i = 0; i < list.Count(); ++i) {
    NoteFile* file = list.At(i);
    // A file with an empty code is left out even when code is empty and so asks for every file.
    if (file == nullptr || file->Code().View().empty()) continue;
    if (!code.empty() && file->Code().View() != code) continue;
    file->Activate();
    std::vector<DeletedNote> deleted;
    {
      const NoteFileReadScope scope(*file);
      // A failure in one file ends the whole call, dropping what earlier files gave.
      if (!DeletedNotes(*file, deleted, file->Path()).ok()) return 0;
    }
    for (DeletedNote& note : deleted) {
      // Made before the next line moves from note.
      std::string reference = FullReference(note.key);
      entries.push_back({file->Code(), std::move(note), std::move(reference)});
    }
  }
  // Newest delete first across the files.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.note.time > b.note.time; });
  // Because the entries are sorted by now, a cut leaves off the oldest deletes; deletes of equal
  // time stay in list order.
  return RecordsBlock<VxDeletedNote>(
      entries, [](const Entry& e) { return e.reference.size() + 1 + e.note.text.size() + 1; },
      [](VxDeletedNote& record, const Entry& e, auto& putText) {
        const std::string_view fileCode = e.code.View();
        // At most one byte less than the field is copied, so the zeroed record keeps its closing
        // zero.
        fileCode.copy(record.code, std::min(fileCode.size(), sizeof record.code - 1));
        // The key holds the first verse in its low 16 bits and the last above them: 0x00050001
        // gives 1 and 5.
        record.firstVerse = static_cast<std::uint16_t>(e.note.key & 0xFFFF);
        record.lastVerse = static_cast<std::uint16_t>(e.note.key >> 16);
        record.referenceOffset = putText(e.reference);
        record.version = e.note.id;
        record.time = e.note.time;
        record.textOffset = putText(e.note.text);
        record.textLength = static_cast<std::uint32_t>(e.note.text.size());
      },
      kDeletedCall);
}

}  // namespace vellix
