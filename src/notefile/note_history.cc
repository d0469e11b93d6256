// Reading the history of a note file's notes, and keeping it at each change.
#include "notefile/note_history.h"

#include <cstring>
#include <optional>

#include "indexlib/index_key.h"
#include "notefile/failure_report.h"
#include "notefile/note_file.h"
#include "platform/utc_clock.h"

namespace vellix {
namespace {

// A stored record as GETNOTE reads it: up to its first zero byte, at most kMaxNoteLength bytes.
std::string TextOfStored(std::string_view stored) {
  const std::string_view cut = stored.substr(0, kMaxNoteLength);
  return std::string(cut.substr(0, ::strnlen(cut.data(), cut.size())));
}

// A read of the history that failed; a file without the table is no failure (it has none).
Status HistoryFailed(NoteFile& file, int result, std::string_view caption) {
  if (result == kIndexOk || result == kIndexNotFound || result == kIndexNotOpen) {
    return Status::Ok();
  }
  return ReportFailure(file.Index().lastError().kind(),
                       "The history could not be read: " + file.Index().lastError().message(),
                       caption);
}

}  // namespace

Status KeepNoteChange(NoteFile& file, NoteKey key, const std::string* stored,
                      const ChangeStamp& stamp, bool& existed, bool& changed) {
  const auto keyBytes = KeyBytes(key);
  IndexFile& index = file.Index();
  // The summary record is the file's, not a note: its changes keep nothing.
  const bool keep = key != kSummaryKey;
  ChangeStamp stamped = stamp;
  if (stamped.time == 0) stamped.time = UtcSecondsNow();
  const int result =
      keep
          ? index.keepChange(keyBytes.data(), stored == nullptr ? nullptr : stored->c_str(),
                             stored == nullptr ? 0 : static_cast<std::uint32_t>(stored->size() + 1),
                             stamped, existed, changed)
          : kIndexOk;
  if (!keep) {
    existed = file.NoteExists(key);
    changed = true;
  }
  if (result == kIndexOk) return Status::Ok();
  return index.lastError();
}

Status NoteVersions(NoteFile& file, NoteKey key, std::vector<NoteVersion>& versions,
                    std::string_view caption) {
  versions.clear();
  std::string current;
  bool found = false;
  if (Status read = file.ReadNoteText(key, current, found, caption); !read.ok()) return read;
  // The text whose making the walk looks for, newest first: it is the record some change left.
  std::optional<std::string> text;
  std::int64_t textId = 0;
  if (found) text = current;
  const auto emit = [&](std::int64_t time, int kind) {
    versions.push_back({textId, time, kind, *text});
  };
  const int result = file.Index().history(key, [&](const HistoryRow& row) {
    if (row.kind == ChangeKind::kDeleted) {
      if (text) emit(0, 0);  // saved after the delete by a program that keeps no history
      text = TextOfStored(row.data);
      textId = row.id;
      emit(row.time, static_cast<int>(row.kind));
    } else if (text) {
      // The change made the text only when it left that record; otherwise another program
      // replaced what it left, and the text it left is not kept.
      const std::string stored = *text + '\0';
      const bool made = row.hasLeft && row.left == TextFingerprint(stored);
      emit(made ? row.time : 0, made ? static_cast<int>(row.kind) : 0);
      text.reset();
    }
    if (row.kind != ChangeKind::kDeleted) {
      if (row.hasData) {
        text = TextOfStored(row.data);
        textId = row.id;
      } else {
        text.reset();
      }
    }
    return true;
  });
  if (Status failed = HistoryFailed(file, result, caption); !failed.ok()) return failed;
  if (text) emit(0, 0);  // written before the file kept history
  return Status::Ok();
}

Status DeletedNotes(NoteFile& file, std::vector<DeletedNote>& deleted, std::string_view caption) {
  deleted.clear();
  const int result = file.Index().deletedNotes([&](const HistoryRow& row) {
    deleted.push_back({row.key, row.id, row.time, TextOfStored(row.data)});
    return true;
  });
  return HistoryFailed(file, result, caption);
}

Status HistoryText(NoteFile& file, NoteKey key, std::int64_t id, std::string& text, bool& found,
                   std::string_view caption) {
  found = false;
  text.clear();
  const int result = file.Index().historyEntry(id, [&](const HistoryRow& row) {
    found = row.key == key && row.hasData;
    if (found) text = TextOfStored(row.data);
    return false;
  });
  return HistoryFailed(file, result, caption);
}

Status NoteDates(NoteFile& file, NoteKey key, const std::uint64_t* recordFingerprint,
                 std::int64_t& made, std::int64_t& changed, std::string_view caption) {
  return HistoryFailed(file, file.Index().noteDates(key, recordFingerprint, made, changed),
                       caption);
}

Status NoteDatesBetween(NoteFile& file, NoteKey first, NoteKey last,
                        const IndexFile::RecordFingerprintOf& fingerprintOf,
                        const IndexFile::NoteDatesVisit& visit, std::string_view caption) {
  return HistoryFailed(file, file.Index().noteDatesBetween(first, last, fingerprintOf, visit),
                       caption);
}

}  // namespace vellix
