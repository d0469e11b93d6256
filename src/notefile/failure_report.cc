// Failure boxes of the notes calls.
#include "notefile/failure_report.h"

#include "platform/message_box.h"

namespace vellix {

// Shows the box first and builds or returns the result after it, so the caller regains control
// only once the box is answered.
Status ReportFailure(StatusCode code, std::string_view text, std::string_view caption,
                     VxWindow owner) {
  ShowMessageBox(owner, text, caption, MB_OK);
  return Status::Error(code, std::string(text));
}

std::uint16_t AnswerOfFailureBox(std::string_view text, std::string_view caption) {
  return static_cast<std::uint16_t>(ShowMessageBox(0, text, caption, MB_OK));
}

Status ReportFailure(const Status& failure, std::string_view caption, VxWindow owner) {
  ShowMessageBox(owner, failure.message(), caption, MB_OK);
  return failure;
}

std::string QuotedForMessage(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string quoted = "\"";
  quoted.append(text.substr(0, kShown));
  quoted += '"';
  // A text of exactly 60 characters gets no dots; one of 61 loses its last character and comes out
  // as 65 characters with quotes and dots.
  if (text.size() > kShown) quoted += "...";
  return quoted;
}

}  // namespace vellix
