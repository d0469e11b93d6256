// Creating note files and reading and writing their summary records by file name.
#include "notes/summary_records.h"

#include <cstring>
#include <string>

#include "notefile/failure_report.h"
#include "notefile/note_file_scopes.h"
#include "notefile/result_block.h"
#include "notefile/summary_text.h"
#include "notes/temporary_entry.h"
#include "platform/global_block.h"
#include "reftext/note_key.h"
#include "scripture/text_compare.h"

namespace vellix {
namespace {

constexpr std::uint32_t kFallbackBlockSize = 50;

Status WriteSummary(NoteFile& file, std::string_view text) {
  return InOneTransaction(file, kSummaryReference, [&] {
    bool isNew = false;
    return file.PutNote(Reference(kSummaryReference), text, isNew);
  });
}

// The fallback summary in a new 50-byte block, or 0 when none can be had.
VxHandle FallbackSummaryBlock() {
  return FillResultBlock(kFallbackBlockSize, {"", "GlobalLock Error in GetSummary"},
                         UnlockableBlock::kFree,
                         [](char* data) {
                           kFallbackSummary.copy(data, kFallbackSummary.size());
                           return true;
                         })
      .handle;
}

}  // namespace

std::uint16_t CreatNoteFile(char* fileName) {
  const std::string name = fileName == nullptr ? std::string() : std::string(fileName);
  std::string upperCased = name;
  for (char& c : upperCased) c = UpperCase(c);
  const std::string summary = DefaultSummaryText(upperCased);
  // A missing file is made with its summary, in the transaction that writes its tables. To a file
  // that exists, or one that could be neither opened nor made (the write then fails and reports
  // it), the summary is written here.
  const TemporaryEntry entry(name, summary);
  if (!entry.ok()) return 0;
  if (fileName != nullptr) upperCased.copy(fileName, upperCased.size());
  if (entry.File().CreatedWithSummary()) return 1;
  return WriteSummary(entry.File(), summary).ok() ? 1 : 0;
}

void SaveSummaryInfo(std::string_view fileName, VxHandle text) {
  const TemporaryEntry entry(fileName);
  if (!entry.ok()) return;
  const LockedBlock locked(text);
  if (!locked.ok()) {
    ReportFailure(StatusCode::kRefused, "GlobalLock Error in SaveSummaryInfo: Could not lock hMem",
                  kErrorCaption);
    return;
  }
  const std::size_t length = ::strnlen(locked.data(), locked.size());
  if (length == locked.size()) {
    ReportFailure(StatusCode::kRefused,
                  "The summary text has no terminating zero within its block; it was not saved.",
                  kErrorCaption);
    return;
  }
  WriteSummary(entry.File(), std::string_view(locked.data(), length));
}

VxHandle GetSummary(std::string_view fileName) {
  const TemporaryEntry entry(fileName);
  if (!entry.ok()) return 0;
  VxHandle summary = 0;
  {
    const NoteFileReadScope scope(entry.File());
    summary = entry.File().GetTheNote(kSummaryKey);
  }
  return summary != 0 ? summary : FallbackSummaryBlock();
}

}  // namespace vellix
