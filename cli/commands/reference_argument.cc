/*
 * Reads a reference argument for several commands and does the complaining for them, so a caller
 * has only nullopt to test. ReadPassageArgument builds on ReadReferenceArgument and adds that
 * there must be exactly one passage and that the lookup must find it.
 */
#include "commands/reference_argument.h"

#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "text/quoted_text.h"

namespace vellix::cli {

std::optional<std::vector<std::string>> ReadReferenceArgument(const char* command,
                                                              std::string_view ref,
                                                              std::ostream& err) {
  ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty()) {
    err << "vellix " << command << ": " << ReferenceProblemText(ref, reading) << '\n';
    return std::nullopt;
  }
  // Only a notice, and on standard error, so the command goes on and its standard output stays
  // free of it.
  if (reading.rewritten) err << "vellix " << command << ": " << RewrittenText(ref, reading) << '\n';
  // Without std::move the vector would be copied, since a member of a local is not moved from by
  // itself.
  return std::move(reading.passages);
}

std::optional<Passage> ReadPassageArgument(const char* command, std::string_view ref,
                                           const VerseNumbering& numbering, std::ostream& err,
                                           ExitStatus* status) {
  *status = ExitStatus::kNothingFound;
  const std::optional<std::vector<std::string>> passages = ReadReferenceArgument(command, ref, err);
  if (!passages) return std::nullopt;
  // A list is a mistake in how the command was called, hence kUsage in place of the kNothingFound
  // set at the start.
  if (passages->size() != 1) {
    err << "vellix " << command << ": " << QuotedText(ref) << " is a list; give one\n";
    *status = ExitStatus::kUsage;
    return std::nullopt;
  }
  std::optional<Passage> passage = LookUpPassage(passages->front(), kFullWidth, numbering);
  if (!passage) err << "vellix " << command << ": " << QuotedText(ref) << " names no passage\n";
  return passage;
}

}  // namespace vellix::cli
