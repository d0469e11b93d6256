// Saving a batch of notes, one write transaction per file.
#include "notes/note_batch.h"

#include <algorithm>
#include <string>

#include "indexlib/note_history.h"
#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/range_table.h"
#include "notes/note_file_list.h"
#include "notes/note_request.h"
#include "platform/utc_clock.h"
#include "reftext/reference.h"

namespace vellix {
namespace {

// A note of the batch as the caller gave it; an undated one has times 0.
struct GivenNote {
  const char* request = nullptr;
  const char* text = nullptr;
  std::int64_t madeTime = 0;
  std::int64_t changedTime = 0;
};

// A note of the batch, checked: its file, its parsed reference and how its history keeps it.
struct CheckedNote {
  NoteFile* file;
  Reference reference;
  std::string_view text;
  ChangeStamp stamp;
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

// The note's times checked, now standing for a changed time of 0; false, reported, when refused.
bool CheckTimes(const GivenNote& note, std::size_t index, std::int64_t now, ChangeStamp& stamp) {
  for (const std::int64_t time : {note.madeTime, note.changedTime}) {
    if (time < 0 || time > kLatestNoteTime) {
      ReportFailure(StatusCode::kRefused,
                    Place(index) + ": the time " + std::to_string(time) +
                        " is no time from 1970 to 9999 in seconds since 1970-01-01 UTC; no note "
                        "was saved.",
                    kErrorCaption);
      return false;
    }
  }
  stamp.time = note.changedTime == 0 ? now : note.changedTime;
  stamp.madeTime = note.madeTime;
  if (stamp.madeTime > stamp.time) {
    ReportFailure(StatusCode::kRefused,
                  Place(index) + " was made at " + std::to_string(stamp.madeTime) +
                      ", after it was changed at " + std::to_string(stamp.time) +
                      "; no note was saved.",
                  kErrorCaption);
    return false;
  }
  return true;
}

// The note checked as SAVENOTE checks it before it writes, then its times when dated; false,
// reported, when it is refused.
bool Check(const GivenNote& note, std::size_t index, bool dated, std::int64_t now,
           std::vector<CheckedNote>& checked) {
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
  ChangeStamp stamp;
  if (dated && !CheckTimes(note, index, now, stamp)) return false;
  checked.push_back({file, reference, text, stamp});
  return true;
}

// The batch of count notes, noteAt(i) its i-th (given false: the caller's array is NULL):
// every note checked, then the notes of each file saved in one transaction of that file.
template <typename NoteAt>
std::uint32_t SaveBatch(std::uint32_t count, bool given, bool dated, const NoteAt& noteAt) {
  if (count > kMaxBatchNotes) {
    ReportFailure(StatusCode::kTooLong,
                  "The batch holds " + std::to_string(count) + " notes; at most " +
                      std::to_string(kMaxBatchNotes) + " are saved at once. No note was saved.",
                  kErrorCaption);
    return 0;
  }
  if (!given && count > 0) {
    ReportFailure(StatusCode::kRefused, "The batch has no notes to read. No note was saved.",
                  kErrorCaption);
    return 0;
  }
  const NoteFileList::Use use(TheNoteFileList());
  // One time for the whole batch, so that every note dated "now" has the same.
  const std::int64_t now = dated ? UtcSecondsNow() : 0;
  std::vector<CheckedNote> checked;
  checked.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!Check(noteAt(i), i, dated, now, checked)) return 0;
  }
  // The files in the order they first appear.
  std::vector<NoteFile*> files;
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
        if (Status put = file->PutNote(note.reference, note.text, isNew, note.stamp); !put.ok()) {
          return put;
        }
        if (isNew && note.reference.NeedsRangeEntries()) {
          if (Status ranges = SaveRange(*file, note.reference); !ranges.ok()) return ranges;
        }
        ++inFile;
      }
      return Status::Ok();
    });
    if (written.ok()) saved += inFile;
  }
  return saved;
}

}  // namespace

std::uint32_t SaveNotes(const VxNoteToSave* notes, std::uint32_t count) {
  return SaveBatch(count, notes != nullptr, false, [&](std::uint32_t i) {
    return GivenNote{notes[i].request, notes[i].text};
  });
}

std::uint32_t SaveDatedNotes(const VxDatedNoteToSave* notes, std::uint32_t count) {
  return SaveBatch(count, notes != nullptr, true, [&](std::uint32_t i) {
    return GivenNote{notes[i].request, notes[i].text, notes[i].madeTime, notes[i].changedTime};
  });
}

}  // namespace vellix
