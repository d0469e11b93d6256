// The read and write scopes of one exported call on one note file: every call that writes is one
// transaction, and a call's lookups on a file run inside one read transaction.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"
#include "indexlib/index_file.h"
#include "notefile/failure_report.h"
#include "notefile/note_file.h"
#include "notefile/range_entry_mend.h"

namespace vellix {

// One call's lookups on file inside one deferred transaction, begun here, after the caller has
// activated the file (the host may close files while it handles MSG_ACTIVATE_FILE), and ended when
// the scope goes. On a file that is not open, or inside another scope of the file, it does nothing
// and the lookups run as they would without it.
class NoteFileReadScope {
 public:
  explicit NoteFileReadScope(NoteFile& file) noexcept : scope(file.Index()) {}
  NoteFileReadScope(const NoteFileReadScope&) = delete;
  NoteFileReadScope& operator=(const NoteFileReadScope&) = delete;

 private:
  ReadScope scope;
};

// Runs writes (returning a Status) inside one transaction on file, which the caller has activated:
// the transaction begins here, after the activation, since the host may close files while it
// handles MSG_ACTIVATE_FILE. It commits when writes succeeds; on any failure it rolls back, so the
// file is left as it was. A write that failed has reported itself; a transaction that cannot begin
// on an open file or cannot commit is reported here with the caption given. On a file whose
// database is not open the writes run without a transaction: each fails as the rules say and
// reports itself, and nothing reaches the file.
//
// On a file another program has written since this library did, the transaction first adds the
// range entries notes stored elsewhere lack (MendRangeEntriesInTransaction, with no box), so a
// mend that registration could not make (the file was locked then) is made by the first write.
template <typename Writes>
Status InOneTransaction(NoteFile& file, std::string_view caption, Writes writes) {
  WriteScope scope(file.Index());
  if (!scope.ok() && file.IsOpen()) {
    return ReportFailure(scope.status().kind(),
                         "The note file could not be changed: " + scope.status().message(),
                         caption);
  }
  if (scope.ok() && file.Index().writtenElsewhere()) MendRangeEntriesInTransaction(file);
  if (Status written = writes(); !written.ok()) return written;
  if (!scope.ok()) return Status::Error(StatusCode::kNotOpen, "The note file is not open.");
  if (Status committed = scope.Commit(); !committed.ok()) {
    return ReportFailure(
        committed.kind(),
        "The change could not be committed to the note file: " + committed.message(), caption);
  }
  return Status::Ok();
}

}  // namespace vellix
