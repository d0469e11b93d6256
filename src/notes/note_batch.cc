// Saving a batch of notes, one write transaction per file.
#include "notes/note_batch.h"

#include <algorithm>
#include <string>

#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/range_table.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "reftext/reference.h"

namespace vellix {
namespace {

// A note of the batch, checked: its file and its parsed reference.
struct CheckedNote {
  NoteFile* file;
  Reference reference;
  // A view of the caller's characters, not a copy, so they must stay in place until the last
  // transaction ends.
  std::string_view text;
};

std::string Place(std::size_t index) {
  return "Note " + std::to_string(index + 1) + " of the batch";
}

// The note checked as SAVENOTE checks it before it writes; false, reported, when it is refused.
std::string_view TextOf(const char* text) {
  // Building a string_view from a null char pointer is undefined, so null becomes an empty view
  // here.
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// Appends to checked only after every test has passed and writes to no file, so a refusal needs
// nothing undone.
bool Check(const VxNoteToSave& note, std::size_t index, std::vector<CheckedNote>& checked) {
  NoteRequest split;
  const std::string_view text = TextOf(note.text);
  if (Status splitted = SplitNoteRequest(TextOf(note.request), split); !splitted.ok()) {
    ReportFailure(splitted.kind(), Place(index) + ": " + splitted.message(), kErrorCaption);
    return false;
  }
  NoteFile* file = TheNoteFileList().FindByCode(split.code);
  if (file == nullptr) {
    ReportFailure(StatusCode::kNotFound,
                  Place(index) + ": no open note file has the code " +
                      QuotedForMessage(split.code) + "; no note was saved.",
                  kErrorCaption);
    return false;
  }
  const Reference reference(split.reference);
  if (!reference.NamesNoteRecord()) {
    ReportFailure(StatusCode::kRefused,
                  Place(index) + ": the reference " + QuotedForMessage(reference.Text()) +
                      " names no passage; no note was saved.",
                  kErrorCaption);
    return false;
  }
  if (text.size() > kMaxNoteLength) {
    ReportFailure(
        StatusCode::kTooLong,
        Place(index) + " is too long: a note holds at most 29999 characters. No note was saved.",
        kErrorCaption);
    return false;
  }
  checked.push_back({file, reference, text});
  return true;
}

}  // namespace

std::uint32_t SaveNotes(const VxNoteToSave* notes, std::uint32_t count) {
  if (count > kMaxBatchNotes) {
    ReportFailure(StatusCode::kTooLong,
                  "The batch holds " + std::to_string(count) + " notes; at most " +
                      std::to_string(kMaxBatchNotes) + " are saved at once. No note was saved.",
                  kErrorCaption);
    return 0;
  }
  // A null array with a count of 0 passes and ends as an empty batch, returning 0 without a
  // message.
  if (notes == nullptr && count > 0) {
    ReportFailure(StatusCode::kRefused, "The batch has no notes to read. No note was saved.",
                  kErrorCaption);
    return 0;
  }
  // Keeps OpenFiles and CloseFiles from destroying the entries that checked and files point to
  // while the batch runs.
  const NoteFileList::Use use(TheNoteFileList());
  std::vector<CheckedNote> checked;
  checked.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The first refusal ends the whole batch; no file has been activated or written yet.
    if (!Check(notes[i], i, checked)) return 0;
  }
  // The files in the order they first appear.
  std::vector<NoteFile*> files;
  // Notes for files A, B, A give the list A, B, and so two transactions.
  for (const CheckedNote& note : checked) {
    if (std::find(files.begin(), files.end(), note.file) == files.end()) files.push_back(note.file);
  }
  std::uint32_t saved = 0;
  for (NoteFile* file : files) {
    file->Activate();
    std::uint32_t inFile = 0;
    const Status written = InOneTransaction(*file, file->Path(), [&] {
      for (const CheckedNote& note : checked) {
        if (note.file != file) continue;
        bool isNew = false;
        if (Status put = file->PutNote(note.reference, note.text, isNew); !put.ok()) return put;
        // Range entries are added just when the put reports a new note; replacing a text leaves
        // them alone.
        if (isNew && note.reference.NeedsRangeEntries()) {
          if (Status ranges = SaveRange(*file, note.reference); !ranges.ok()) return ranges;
        }
        // Counts notes put, not passages: two notes on one passage add 2.
        ++inFile;
      }
      return Status::Ok();
    });
    // A failed file adds nothing and does not stop the loop: if A fails with 2 notes and B then
    // stores 3, the result is 3.
    if (written.ok()) saved += inFile;
  }
  return saved;
}

}  // namespace vellix
