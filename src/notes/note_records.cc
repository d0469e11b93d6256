// Reading, saving and deleting notes by request.
#include "notes/note_records.h"

#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/range_table.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "reftext/reference.h"

namespace vellix {
namespace {

// The open file the request's code names, or nullptr; a request that cannot be split is reported.
NoteFile* FileOfRequest(std::string_view request, NoteRequest& split) {
  if (Status splitted = SplitNoteRequest(request, split); !splitted.ok()) {
    ReportFailure(splitted, kErrorCaption);
    return nullptr;
  }
  return TheNoteFileList().FindByCode(split.code);
}

}  // namespace

VxHandle GetNote(std::string_view request, std::uint16_t* zeroOut, std::uint16_t* flagOut) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  file->Activate();
  if (flagOut != nullptr) *flagOut = file->SummaryFlag();
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) {
    if (zeroOut != nullptr) *zeroOut = 0;
    return 0;
  }
  const NoteFileReadScope scope(*file);
  return file->GetTheNote(reference, zeroOut);
}

std::uint16_t SaveNote(std::string_view request, std::string_view text) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) {
    ReportFailure(StatusCode::kRefused,
                  "The reference " + QuotedForMessage(reference.Text()) +
                      " names no passage; the note was not saved.",
                  kErrorCaption);
    return 0;
  }
  file->Activate();
  const Status saved = InOneTransaction(*file, reference.Text(), [&] {
    bool isNew = false;
    if (Status put = file->PutNote(reference, text, isNew); !put.ok()) return put;
    if (isNew && reference.NeedsRangeEntries()) return SaveRange(*file, reference);
    return Status::Ok();
  });
  return saved.ok() ? 1 : 0;
}

std::uint16_t DeleteNote(std::string_view request) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) return 0;
  file->Activate();
  bool removed = false;
  const Status deleted = InOneTransaction(*file, reference.Text(), [&] {
    if (Status ranges = DeleteRange(*file, reference); !ranges.ok()) return ranges;
    return file->RemoveNote(reference, removed);
  });
  return deleted.ok() && removed ? 1 : 0;
}

}  // namespace vellix
