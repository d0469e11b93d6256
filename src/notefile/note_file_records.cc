// The record operations of a NoteFile on its note index, and the read of its summary record.
#include <cstring>
#include <string>

#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "notefile/note_file.h"
#include "notefile/note_history.h"
#include "notefile/result_block.h"
#include "notefile/summary_text.h"
#include "platform/global_block.h"

namespace vellix {

VxHandle NoteFile::GetTheNote(NoteKey key) { return NoteBlock(key, false); }

VxHandle NoteFile::NoteBlock(NoteKey key, bool summaryOfOpen) {
  return FillResultBlock(
             kReadBlockSize, {"GlobalAlloc Error in GetTheNote", "GlobalLock Error in GetTheNote"},
             UnlockableBlock::kHandOver,
             [&](char* data) {
               const auto keyBytes = KeyBytes(key);
               int found = summaryOfOpen ? fileBlock.takeSummaryOfOpen(data, kReadBlockSize)
                                         : kIndexNotOpen;
               if (found == kIndexNotOpen) {
                 found = fileBlock.find(kNoteIndex, keyBytes.data(), 0, data, kReadBlockSize);
               }
               if (found != kIndexOk) {
                 // A file that fails the read (another process keeps it locked past the busy
                 // timeout, a damaged page) is reported, so it does not pass for a missing note; a
                 // missing note, or a file that is not open (reported when its open failed), is
                 // not.
                 if (found == kIndexFailed) {
                   ReportFailure(fileBlock.lastError().kind(),
                                 "The note could not be read: " + fileBlock.lastError().message(),
                                 kErrorCaption);
                 }
                 return false;
               }
               // A record longer than the block (written by something other than PutNote) is read
               // cut; the last byte stays a terminator, so the caller never reads past the block.
               data[kReadBlockSize - 1] = '\0';
               return true;
             })
      .handle;
}

VxHandle NoteFile::GetTheNote(const Reference& reference, std::uint16_t* out) {
  if (out != nullptr) *out = 0;
  return GetTheNote(reference.Key());
}

Status NoteFile::PutNote(const Reference& reference, std::string_view text, bool& isNew,
                         const ChangeStamp& stamp) {
  isNew = false;
  if (text.size() > kMaxNoteLength) {
    return ReportFailure(
        StatusCode::kTooLong,
        "The note is too long: a note holds at most 29999 characters. It was not saved.",
        reference.Text());
  }
  const NoteKey key = reference.Key();
  const auto keyBytes = KeyBytes(key);
  const std::string stored(text);  // the index library stores the terminating zero too
  bool existed = false;
  bool changed = false;
  if (Status kept = KeepNoteChange(*this, key, &stored, stamp, existed, changed); !kept.ok()) {
    return ReportFailure(kept.kind(), "Save Note Error: csave Failed", reference.Text());
  }
  isNew = !existed;
  if (!changed) return Status::Ok();
  if (fileBlock.csave(kNoteIndex, keyBytes.data(), 0, stored.c_str(),
                      static_cast<std::uint32_t>(stored.size() + 1)) != kIndexOk) {
    return ReportFailure(fileBlock.lastError().kind(), "Save Note Error: csave Failed",
                         reference.Text());
  }
  return Status::Ok();
}

Status NoteFile::RemoveNote(const Reference& reference, bool& removed) {
  const auto keyBytes = KeyBytes(reference.Key());
  bool existed = false;
  bool changed = false;
  const Status kept = KeepNoteChange(*this, reference.Key(), nullptr, {}, existed, changed);
  const int result = kept.ok() ? fileBlock.remove(kNoteIndex, keyBytes.data(), 0)
                     : kept.cause() == kIndexNotOpen ? kIndexNotOpen
                                                     : kIndexFailed;
  removed = result == kIndexOk;
  // A missing note, or a file that could not be opened (already reported), is no failure here.
  if (removed || result == kIndexNotFound || result == kIndexNotOpen) return Status::Ok();
  return ReportFailure(
      fileBlock.lastError().kind(),
      "Delete Note Error: the note could not be deleted: " + fileBlock.lastError().message(),
      reference.Text());
}

Status NoteFile::ReadNoteText(NoteKey key, std::string& text, bool& found,
                              std::string_view caption) {
  // GetTheNote's block ends in a zero at kMaxNoteLength whatever the record holds there: a record
  // another program stored longer, or without its zero, reads as its first kMaxNoteLength bytes.
  text.assign(kMaxNoteLength, '\0');
  const auto keyBytes = KeyBytes(key);
  const int result = fileBlock.find(kNoteIndex, keyBytes.data(), 0, text.data(), kMaxNoteLength);
  found = result == kIndexOk;
  text.resize(found ? ::strnlen(text.data(), text.size()) : 0);
  if (found || result == kIndexNotFound || result == kIndexNotOpen) return Status::Ok();
  return ReportFailure(fileBlock.lastError().kind(),
                       "The note could not be read: " + fileBlock.lastError().message(), caption);
}

bool NoteFile::NoteExists(NoteKey key) {
  const auto keyBytes = KeyBytes(key);
  return fileBlock.find(kNoteIndex, keyBytes.data(), 0, nullptr, 0) == kIndexOk;
}

void NoteFile::ReadSummary() {
  summaryFlag = 0;
  code.Clear();
  const VxHandle block = NoteBlock(kSummaryKey, true);
  if (block == 0) return;
  const GlobalBlock owner(GlobalBlock::Adopt{}, block);
  const LockedBlock locked(block);
  if (!locked.ok()) return;
  const std::string_view text(locked.data(), ::strnlen(locked.data(), locked.size()));
  summaryFlag = SummaryFlagOfText(text);
  if (Status read = SetCodeOfText(text, code); !read.ok()) ReportFailure(read, path);
}

}  // namespace vellix
