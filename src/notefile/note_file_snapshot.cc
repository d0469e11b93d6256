// The snapshot calls of one note file.
#include "notefile/note_file_snapshot.h"

#include "indexlib/index_file.h"
#include "indexlib/note_file_copy.h"
#include "notefile/failure_report.h"

namespace vellix {

Status CopyNoteFileTo(const std::string& path, const std::string& destination) {
  Status copied = SnapshotNoteFile(path, destination, IndexFile::kDefaultWriteWaitMillis,
                                   IndexFile::kDefaultBusyTimeoutMillis);
  // The box shows only on failure, and ReportFailure returns the same status, so the caller must
  // not report it again.
  return copied.ok() ? copied : ReportFailure(copied, path);
}

Status RestoreNoteFileFrom(const std::string& path, const std::string& snapshot) {
  // The source goes first, the reverse of this function's own parameters; both are strings, so the
  // compiler would not catch a swap.
  Status restored = RestoreNoteFile(snapshot, path, IndexFile::kDefaultWriteWaitMillis,
                                    IndexFile::kDefaultBusyTimeoutMillis);
  return restored.ok() ? restored : ReportFailure(restored, path);
}

}  // namespace vellix
