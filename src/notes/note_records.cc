// Reading, saving and deleting notes by request.
#include "notes/note_records.h"

#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/range_table.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "reftext/reference.h"

namespace vellix {

// Resolves a request to an open file and a Reference, then does one read or one write transaction
// on that file. Plain and conditional writes share a body: a null condition writes regardless,
// while a pointer to an ExpectedNote makes a comparison with the stored note the first step inside
// the transaction. Reads and writes take a NoteFileList::Use before the lookup, so that the
// NoteFile pointer outlives any host message, and activate the file before touching it.
NoteFile* FileOfRequest(std::string_view request, NoteRequest& split) {
  if (Status splitted = SplitNoteRequest(request, split); !splitted.ok()) {
    ReportFailure(splitted, kErrorCaption);
    return nullptr;
  }
  return TheNoteFileList().FindByCode(split.code);
}

Status IsAsRead(NoteFile& file, const Reference& reference, const ExpectedNote& expected,
                bool& asRead) {
  std::string text;
  bool found = false;
  // On a failed read asRead keeps the caller's value, so the returned status must be tested first.
  if (Status read = file.ReadNoteText(reference.Key(), text, found, reference.Text()); !read.ok()) {
    return read;
  }
  // The test is for a present optional, not for a non-empty text: an expected "" matches a note
  // whose text is empty, but not a missing note, which only nullopt matches.
  asRead = expected ? found && text == *expected : !found;
  return Status::Ok();
}

namespace {

// SAVENOTE's body; with a condition, the note is saved only when IsAsRead holds, and changed tells
// when it did not.
VxNoteChange SaveNoteWhen(std::string_view request, std::string_view text,
                          const ExpectedNote* condition) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  // The split is done here rather than through FileOfRequest, whose nullptr does not tell a split
  // failure, already reported, from an unknown code, which still needs its message.
  if (Status splitted = SplitNoteRequest(request, split); !splitted.ok()) {
    ReportFailure(splitted, kErrorCaption);
    return VX_CHANGE_FAILED;
  }
  NoteFile* file = TheNoteFileList().FindByCode(split.code);
  if (file == nullptr) {
    // A text the caller meant to keep is lost unless the failure says so, as a batch's does.
    ReportFailure(StatusCode::kNotFound,
                  "No open note file has the code " + QuotedForMessage(split.code) +
                      " of the request " + QuotedForMessage(request) + "; the note was not saved.",
                  kErrorCaption);
    return VX_CHANGE_FAILED;
  }
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) {
    ReportFailure(StatusCode::kRefused,
                  "The reference " + QuotedForMessage(reference.Text()) +
                      " names no passage; the note was not saved.",
                  kErrorCaption);
    return VX_CHANGE_FAILED;
  }
  file->Activate();
  bool asRead = true;
  const Status saved = InOneTransaction(*file, reference.Text(), [&] {
    if (condition != nullptr) {
      // A mismatch returns an ok status, so the transaction ends without a write and without an
      // error; asRead alone carries the outcome.
      if (Status tested = IsAsRead(*file, reference, *condition, asRead); !tested.ok() || !asRead) {
        return tested;
      }
    }
    bool isNew = false;
    if (Status put = file->PutNote(reference, text, isNew); !put.ok()) return put;
    // Replacing an existing note leaves its range entries alone. For a new note they belong to the
    // same transaction, so a failure here undoes the note as well.
    if (isNew && reference.NeedsRangeEntries()) return SaveRange(*file, reference);
    return Status::Ok();
  });
  // The status comes first because a failed read or write can leave asRead true, which would pass
  // for a saved note.
  if (!saved.ok()) return VX_CHANGE_FAILED;
  return asRead ? VX_CHANGE_SAVED : VX_CHANGE_CHANGED_MEANWHILE;
}

// DELETENOTE's body, with a condition as above. Without one, VX_CHANGE_FAILED also when there was
// no note.
VxNoteChange DeleteNoteWhen(std::string_view request, const ExpectedNote* condition) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return VX_CHANGE_FAILED;
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) return VX_CHANGE_FAILED;
  file->Activate();
  bool removed = false;
  bool asRead = true;
  const Status deleted = InOneTransaction(*file, reference.Text(), [&] {
    if (condition != nullptr) {
      if (Status tested = IsAsRead(*file, reference, *condition, asRead); !tested.ok() || !asRead) {
        return tested;
      }
    }
    // Range entries go whether or not a note is found; removed speaks for the note record alone.
    if (Status ranges = DeleteRange(*file, reference); !ranges.ok()) return ranges;
    return file->RemoveNote(reference, removed);
  });
  if (!deleted.ok()) return VX_CHANGE_FAILED;
  if (!asRead) return VX_CHANGE_CHANGED_MEANWHILE;
  // A conditional delete of a passage the caller read without a note leaves it so.
  return removed || condition != nullptr ? VX_CHANGE_DELETED : VX_CHANGE_FAILED;
}

}  // namespace

VxHandle GetNote(std::string_view request, std::uint16_t* zeroOut, std::uint16_t* flagOut) {
  const NoteFileList::Use use(TheNoteFileList());
  NoteRequest split;
  NoteFile* file = FileOfRequest(request, split);
  if (file == nullptr) return 0;
  file->Activate();
  // Set before the reference is looked at, so the caller gets the flag even when the reference
  // names no passage.
  if (flagOut != nullptr) *flagOut = file->SummaryFlag();
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) {
    if (zeroOut != nullptr) *zeroOut = 0;
    return 0;
  }
  // Stays alive until the return expression below has been evaluated, so it spans the whole read.
  const NoteFileReadScope scope(*file);
  return file->GetTheNote(reference, zeroOut);
}

std::uint16_t SaveNote(std::string_view request, std::string_view text) {
  return SaveNoteWhen(request, text, nullptr) == VX_CHANGE_SAVED ? 1 : 0;
}

std::uint16_t DeleteNote(std::string_view request) {
  return DeleteNoteWhen(request, nullptr) == VX_CHANGE_DELETED ? 1 : 0;
}

VxNoteChange SaveNoteIf(std::string_view request, const ExpectedNote& expected,
                        std::string_view text) {
  // The address is non-null even when expected is nullopt, so "no note expected" is still tested
  // and is not mistaken for an unconditional save.
  return SaveNoteWhen(request, text, &expected);
}

VxNoteChange DeleteNoteIf(std::string_view request, const ExpectedNote& expected) {
  return DeleteNoteWhen(request, &expected);
}

}  // namespace vellix
