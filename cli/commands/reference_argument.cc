#include "commands/reference_argument.h"

#include "passages/reference_spelling.h"

namespace vellix::cli {

std::optional<std::vector<std::string>> ReadReferenceArgument(const char* command,
                                                              std::string_view ref,
                                                              std::ostream& err) {
  ReferenceReading reading = ReadReference(ref);
  if (!reading.problem.empty()) {
    err << "vellix " << command << ": " << ReferenceProblemText(ref, reading) << '\n';
    return std::nullopt;
  }
  if (reading.rewritten) err << "vellix " << command << ": " << RewrittenText(ref, reading) << '\n';
  return std::move(reading.passages);
}

}  // namespace vellix::cli
