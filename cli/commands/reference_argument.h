// A REF argument of a command, read whole through the spelling rewrites (passages/
// reference_spelling.h): a rewrite is shown on standard error, a refusal says why.
#ifndef VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H
#define VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "passages/passage_lookup.h"
#include "process/exit_status.h"

namespace vellix::cli {

// The passages ref names, each in the library's grammar; nullopt after telling err, under the
// command's name, why it names none.
std::optional<std::vector<std::string>> ReadReferenceArgument(const char* command,
                                                              std::string_view ref,
                                                              std::ostream& err);

// The one passage ref names (a PASSAGE argument), looked up at full width; nullopt after telling
// err why there is none, *status then kUsage for a list and kNothingFound otherwise.
std::optional<Passage> ReadPassageArgument(const char* command, std::string_view ref,
                                           const VerseNumbering& numbering, std::ostream& err,
                                           ExitStatus* status);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H
