// Splitting a note request into its code and its reference.
#include "notes/note_request.h"

#include <string>

#include "notefile/failure_report.h"

namespace vellix {

Status SplitNoteRequest(std::string_view request, NoteRequest& split) {
  // Cleared first, so a refused request leaves both views empty, not those of an earlier split.
  split = NoteRequest{};
  // Exactly 4 characters pass: substr at the end of the request then gives an empty reference.
  if (request.size() < kRequestReferenceOffset) {
    return Status::Error(StatusCode::kRefused,
                         "The request " + QuotedForMessage(request) +
                             " names no note: a request is a note-file code of three "
                             "characters, one separator and a reference.");
  }
  if (request.size() > kMaxRequestLength) {
    return Status::Error(StatusCode::kTooLong, "The request " + QuotedForMessage(request) +
                                                   " is longer than 149 characters.");
  }
  // Character 3 goes into neither view: "ABC:Gen 1" gives "ABC" and "Gen 1". Both views are valid
  // as long as the request's characters are.
  split.code = request.substr(0, kRequestCodeLength);
  split.reference = request.substr(kRequestReferenceOffset);
  return Status::Ok();
}

}  // namespace vellix
