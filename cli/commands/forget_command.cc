// vellix forget: trims the history of the notes, only when asked.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/history_commands.h"
#include "commands/note_argument.h"
#include "host/note_set_codes.h"
#include "text/quoted_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The defaults stand for options not given: an empty code means every note set, an empty olderThan
// no age limit, and a keep of 0 no limit on the number of versions.
struct ForgetOptions {
  std::string code;
  std::string olderThan;  // 30d, 12w, 6m, 1y
  std::uint32_t keep = 0;
  bool yes = false;
};

// The seconds of a span such as "30d", "12w", "6m" (30 days each) or "1y" (365 days); nullopt for
// any other text.
std::optional<std::int64_t> SpanSeconds(const std::string& text) {
  // At least one digit and the unit, at most six digits. The largest span, 999999y, is about
  // 3.2e13 seconds, so the products below cannot overflow 64 bits.
  if (text.size() < 2 || text.size() > 7) return std::nullopt;
  std::int64_t count = 0;
  // Stops before the last character, which is the unit. "12w" makes count 1, then 12, and the
  // switch returns 12 * 7 * 86400 = 7257600.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    count = count * 10 + (text[i] - '0');
  }
  constexpr std::int64_t kDay = 86400;
  switch (text.back()) {
    case 'd':
      return count * kDay;
    case 'w':
      return count * 7 * kDay;
    case 'm':
      return count * 30 * kDay;
    case 'y':
      return count * 365 * kDay;
    default:
      return std::nullopt;
  }
}

// Checks the options and the set's code before asking, and asks before anything is changed, so a
// refusal or a "no" leaves the history as it was.
ExitStatus RunForget(const ForgetOptions& options, NoteSession& session,
                     const CommandStreams& streams) {
  std::int64_t before = 0;
  if (!options.olderThan.empty()) {
    const std::optional<std::int64_t> span = SpanSeconds(options.olderThan);
    if (!span) {
      streams.err << "vellix forget: " << QuotedText(options.olderThan)
                  << " is no span; write it as 30d, 12w, 6m or 1y\n";
      return ExitStatus::kUsage;
    }
    // Turns the span into a point in time, in seconds since 1970; versions older than that are the
    // ones to forget.
    before = static_cast<std::int64_t>(std::time(nullptr)) - *span;
  }
  if (before <= 0 && options.keep == 0) {
    streams.err << "vellix forget: say what to forget: --older-than SPAN, --keep N, or both\n";
    return ExitStatus::kUsage;
  }
  std::string code;
  if (!options.code.empty()) {
    std::string problem;
    const std::optional<std::string> open = OpenSetCode(options.code, session.NoteSets(), &problem);
    if (!open) {
      streams.err << "vellix forget: " << problem << '\n';
      return ExitStatus::kFailure;
    }
    // From here on the code found among the open sets is used, not the text typed. It stays empty
    // when no CODE was given.
    code = *open;
  }
  std::string what = "Forget the history";
  if (before > 0) what += " older than " + options.olderThan;
  if (options.keep > 0) {
    // The "and" appears only when both limits apply: with 1y and 20 the question begins "Forget
    // the history older than 1y and beyond the newest 20 versions of each note".
    what += std::string(before > 0 ? " and" : "") + " beyond the newest " +
            std::to_string(options.keep) + " versions of each note";
  }
  what += " in " + (code.empty() ? std::string("every note set") : "the set " + code) +
          "? Deleted notes whose delete is forgotten leave the trash for good.";
  // Without a terminal on standard input this is true even without --yes, so a script is not
  // stopped here.
  if (!Confirmed(what, options.yes, streams)) {
    streams.err << "vellix forget: nothing was forgotten\n";
    return ExitStatus::kNothingFound;
  }
  // The day's snapshot still holds what is forgotten now.
  session.BeforeChange();
  // A negative result means failure. Zero is a success and is reported as "Forgot 0 entries".
  const std::int64_t forgotten = VxForgetHistory(code.c_str(), before, options.keep);
  if (forgotten < 0) return ExitStatus::kFailure;
  ReportChange(streams, "forget",
               "Forgot " + std::to_string(forgotten) + " entr" + (forgotten == 1 ? "y" : "ies") +
                   " of the notes' history.\n");
  return ExitStatus::kSuccess;
}

}  // namespace

void AddForgetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Shared with the callback, because CLI11 writes the parsed values into it after this function
  // has returned.
  const auto options = std::make_shared<ForgetOptions>();
  CLI::App* forget = AddNoteSessionCommand(
      app, choice, global, "forget", "Trim the history of the notes (only when asked)",
      [options](NoteSession& session, const CommandStreams& streams) {
        return RunForget(*options, session, streams);
      });
  forget->add_option("CODE", options->code, "Only the note set with this code");
  forget
      ->add_option("--older-than", options->olderThan,
                   "Forget the versions older than this: 30d, 12w, 6m (30 days), 1y (365 days)")
      ->type_name("SPAN");
  // Refuses --keep 0, so a keep of 0 in the options can only mean that the option was not given.
  forget->add_option("--keep", options->keep, "Keep only the newest N versions of each note")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  forget->add_flag("--yes,-y", options->yes, "Forget without asking on a terminal");
  forget->footer(
      "Examples:\n"
      "  vellix forget --older-than 1y --yes\n"
      "  vellix forget MYN --keep 20 --yes\n"
      "The notes themselves are never touched. Nothing is forgotten unless this is run; on a\n"
      "terminal it asks first.\n"
      "Exit status: 0 done, 1 not confirmed, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
