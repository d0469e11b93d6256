// Reading and building summary texts.
#include "notefile/summary_text.h"

#include "notefile/failure_report.h"
#include "scripture/number_reading.h"

namespace vellix {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::uint16_t SummaryNumber(std::string_view text) {
  return static_cast<std::uint16_t>(ReadNumber(text));
}

}  // namespace

// Each mark is searched for after the one before it, so only their order counts. "<5<" gives 5
// itself, "<5<>0>" gives 1 and "<0<>0>" gives 0.
std::uint16_t SummaryFlagOfText(std::string_view summary) {
  const std::size_t open = summary.find('<');
  if (open == kNone) return 0;
  const std::size_t secondOpen = summary.find('<', open + 1);
  if (secondOpen == kNone) return 0;
  const std::uint16_t first = SummaryNumber(summary.substr(open + 1, secondOpen - open - 1));
  const std::size_t close = summary.find('>', secondOpen + 1);
  if (close == kNone) return first;
  const std::size_t secondClose = summary.find('>', close + 1);
  if (secondClose == kNone) return first;
  const std::uint16_t second = SummaryNumber(summary.substr(close + 1, secondClose - close - 1));
  return (first != 0 || second != 0) ? 1 : 0;
}

Status SetCodeOfText(std::string_view summary, NoteFileCode& code) {
  // Clearing first means that each early return leaves no code from an earlier call.
  code.Clear();
  const std::size_t first = summary.find('~');
  if (first == kNone) return Status::Ok();
  const std::size_t second = summary.find('~', first + 1);
  if (second == kNone) return Status::Ok();
  // In "^^~DEF~" the marks are at 2 and 6, so the field is the 3 characters from position 3,
  // "DEF".
  const std::string_view field = summary.substr(first + 1, second - first - 1);
  if (!code.Assign(field)) {
    return Status::Error(StatusCode::kRefused,
                         "The summary names the note-file code " + QuotedForMessage(field) +
                             ", longer than 4 characters; no request can reach this file "
                             "until its summary names a shorter code.");
  }
  return Status::Ok();
}

std::string DefaultSummaryText(std::string_view upperCasedName) {
  std::string code(upperCasedName.substr(0, 3));
  // Pads a short name and leaves a longer one at three characters: "AB" becomes "AB_".
  code.resize(3, '_');
  for (char& c : code) {
    // A "~" would end the code early when read back, and a "<" would be taken for the start of the
    // first number. The name "A~BC" gives the code "A_B".
    if (c == '~' || c == '<' || c == '>') c = '_';
  }
  return "^^~" + code + "~@@<0<>0>";
}

}  // namespace vellix
