// Saving a version of a note's history again, and forgetting history.
#include "notes/note_restore.h"

#include <string>

#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/note_history.h"
#include "notefile/range_table.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "reftext/reference.h"

namespace vellix {

// Brings a history entry back as the current note, and drops history entries file by file. A
// restore compares the current note, reads the old text and writes it inside one transaction, so
// all three steps see the same state. Both calls hold a NoteFileList::Use, which keeps the
// registry's entries in place while they work.
VxNoteChange RestoreNote(std::string_view request, std::int64_t version,
                         const ExpectedNote& expected) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return VX_CHANGE_FAILED;
  const Reference reference(split.reference);
  const auto notInHistory = [&] {
    return ReportFailure(StatusCode::kNotFound,
                         "The version " + std::to_string(version) + " of " +
                             QuotedForMessage(reference.Text()) + " is not in its history.",
                         kErrorCaption);
  };
  // The summary record passes NamesNoteRecord, so its key is excluded separately.
  if (!reference.NamesNoteRecord() || reference.Key() == kSummaryKey) {
    notInHistory();
    return VX_CHANGE_FAILED;
  }
  file->Activate();
  bool asRead = true;
  const Status restored = InOneTransaction(*file, reference.Text(), [&] {
    if (Status tested = IsAsRead(*file, reference, expected, asRead); !tested.ok() || !asRead) {
      return tested;
    }
    std::string text;
    bool found = false;
    if (Status read = HistoryText(*file, reference.Key(), version, text, found, reference.Text());
        !read.ok()) {
      return read;
    }
    // The error status makes the transaction fail, so the result is VX_CHANGE_FAILED.
    if (!found) return notInHistory();
    bool isNew = false;
    if (Status put = file->PutNote(reference, text, isNew, {.restoring = true}); !put.ok())
      return put;
    // True when the passage has no note now, for example after a delete, which took the range
    // entries with it.
    if (isNew && reference.NeedsRangeEntries()) return SaveRange(*file, reference);
    return Status::Ok();
  });
  if (!restored.ok()) return VX_CHANGE_FAILED;
  return asRead ? VX_CHANGE_SAVED : VX_CHANGE_CHANGED_MEANWHILE;
}

std::int64_t ForgetHistory(std::string_view code, std::int64_t before, std::uint32_t keep) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteFileList& list = TheNoteFileList();
  std::int64_t forgotten = 0;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    NoteFile* file = list.At(i);
    // Files without a code are passed over even when an empty code asks for every file.
    if (file == nullptr || file->Code().View().empty()) continue;
    if (!code.empty() && file->Code().View() != code) continue;
    file->Activate();
    std::int64_t inFile = 0;
    const Status forgot = InOneTransaction(*file, file->Path(), [&] {
      if (file->Index().forgetHistory(before, keep, inFile) == kIndexOk) return Status::Ok();
      return ReportFailure(
          file->Index().lastError().kind(),
          "The history could not be forgotten: " + file->Index().lastError().message(),
          file->Path());
    });
    // Each file has its own transaction: if the second of three fails, the first stays forgotten,
    // the third is untouched and the count is lost.
    if (!forgot.ok()) return -1;
    forgotten += inFile;
  }
  return forgotten;
}

}  // namespace vellix
