// Reading, saving and deleting notes by request.
#include "notes/note_records.h"

#include "lookup/range_entry_plan.h"
#include "lookup/range_table.h"
#include "notes/failure_report.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "notes/write_transaction.h"
#include "reftext/note_key.h"

namespace vellix {
namespace {

// The open file the request's code names, or nullptr; a request that cannot be split is reported.
NoteFile* FileOfRequest(std::string_view request, NoteRequest& split) {
  if (Status splitted = SplitNoteRequest(request, split); !splitted.ok()) {
    ReportFailure(splitted.message(), kErrorCaption);
    return nullptr;
  }
  NoteFileEntry* entry = TheNoteFileList().FindByCode(split.code);
  return entry == nullptr ? nullptr : &entry->file;
}

}  // namespace

VxHandle GetNote(std::string_view request, std::uint16_t* zeroOut, std::uint16_t* flagOut) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  file->Activate();
  if (flagOut != nullptr) *flagOut = file->SummaryFlag();
  if (!NamesNoteRecord(split.reference)) {
    if (zeroOut != nullptr) *zeroOut = 0;
    return 0;
  }
  const ReadScope scope(file->Index());
  return file->GetTheNote(split.reference, zeroOut);
}

std::uint16_t SaveNote(std::string_view request, std::string_view text) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  const std::string_view reference = split.reference;
  if (!NamesNoteRecord(reference)) {
    ReportFailure("The reference " + QuotedForMessage(reference) +
                      " names no passage; the note was not saved.",
                  kErrorCaption);
    return 0;
  }
  file->Activate();
  const Status saved = InOneTransaction(*file, reference, [&] {
    bool isNew = false;
    if (Status put = file->PutNote(reference, text, isNew); !put.ok()) return put;
    if (isNew && NeedsRangeEntries(reference)) return SaveRange(*file, reference);
    return Status::Ok();
  });
  return saved.ok() ? 1 : 0;
}

std::uint16_t DeleteNote(std::string_view request) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  const std::string_view reference = split.reference;
  if (!NamesNoteRecord(reference)) return 0;
  file->Activate();
  bool removed = false;
  const Status deleted = InOneTransaction(*file, reference, [&] {
    if (Status ranges = DeleteRange(*file, reference); !ranges.ok()) return ranges;
    return file->RemoveNote(reference, removed);
  });
  return deleted.ok() && removed ? 1 : 0;
}

}  // namespace vellix
