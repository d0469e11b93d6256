// One exported call that writes is one transaction on its note file.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "notes/failure_report.h"
#include "notes/note_file.h"

namespace vellix {

// Runs writes (returning a Status) inside one transaction on file, which the caller has activated:
// the transaction begins here, after the activation, since the host may close files while it
// handles MSG_ACTIVATE_FILE. It commits when writes succeeds; on any failure it rolls back, so the
// file is left as it was. A write that failed has reported itself; a transaction that cannot begin
// on an open file or cannot commit is reported here with the caption given. On a file whose
// database is not open the writes run without a transaction: each fails as the rules say and
// reports itself, and nothing reaches the file.
template <typename Writes>
Status InOneTransaction(NoteFile& file, std::string_view caption, Writes writes) {
  WriteScope scope(file.Index());
  if (!scope.ok() && file.Index().isOpen()) {
    return ReportFailure("The note file could not be changed: " + scope.status().message(),
                         caption);
  }
  if (Status written = writes(); !written.ok()) return written;
  if (!scope.ok()) return Status::Error(-1, "The note file is not open.");
  if (Status committed = scope.Commit(); !committed.ok()) {
    return ReportFailure(
        "The change could not be committed to the note file: " + committed.message(), caption);
  }
  return Status::Ok();
}

}  // namespace vellix
