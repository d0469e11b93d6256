// Snapshots of note files by file name.
#include "notes/note_snapshots.h"

#include <string>

#include "notefile/failure_report.h"
#include "notefile/note_file_snapshot.h"
#include "notes/note_set_configuration.h"

namespace vellix {
namespace {

// The path of fileName in the notes folder, or a reported refusal; the snapshot's path must name
// something (a zero byte would cut it short).
Status PathsOf(std::string_view fileName, std::string_view snapshotPath, std::string& path) {
  if (Status built = TheNoteSetConfiguration().NoteFilePath(fileName, path); !built.ok()) {
    return ReportFailure(built, kErrorCaption);
  }
  if (snapshotPath.empty() || snapshotPath.find('\0') != std::string_view::npos) {
    return ReportFailure(StatusCode::kRefused,
                         "The snapshot of " + QuotedForMessage(fileName) + " needs a path.",
                         kErrorCaption);
  }
  return Status::Ok();
}

}  // namespace

std::uint16_t SnapshotNoteSet(std::string_view fileName, std::string_view snapshotPath) {
  std::string path;
  if (!PathsOf(fileName, snapshotPath, path).ok()) return 0;
  return CopyNoteFileTo(path, std::string(snapshotPath)).ok() ? 1 : 0;
}

std::uint16_t RestoreNoteSet(std::string_view fileName, std::string_view snapshotPath) {
  std::string path;
  if (!PathsOf(fileName, snapshotPath, path).ok()) return 0;
  return RestoreNoteFileFrom(path, std::string(snapshotPath)).ok() ? 1 : 0;
}

}  // namespace vellix
