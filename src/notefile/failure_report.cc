// Failure boxes of the notes calls.
#include "notefile/failure_report.h"

#include "platform/message_box.h"

namespace vellix {

Status ReportFailure(std::string_view text, std::string_view caption, VxWindow owner) {
  ShowMessageBox(owner, text, caption, MB_OK);
  return Status::Error(-1, std::string(text));
}

std::string QuotedForMessage(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string quoted = "\"";
  quoted.append(text.substr(0, kShown));
  quoted += '"';
  if (text.size() > kShown) quoted += "...";
  return quoted;
}

}  // namespace vellix
