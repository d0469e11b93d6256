// The reference arguments of a command, read whole through the spelling rewrites (passages/
// reference_spelling.h): a rewrite is shown on standard error, a refusal says why.
//
// A reference the shell split into words ("vellix notes Rom 8" gives the words "Rom" and "8") is
// read as one again: the longest run of words that reads as a reference is one, and the reading
// is shown. Only the words are joined; what a reference names is the library's reading of the
// joined text, as it is for a quoted one.
#ifndef VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H
#define VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "passages/passage_lookup.h"
#include "passages/reference_spelling.h"
#include "process/exit_status.h"

namespace vellix::cli {

// A reference as it was typed: its words, joined by one blank, and how they read.
struct TypedReference {
  std::string typed;
  std::size_t words = 0;  // how many of the command's words it took
  ReferenceReading reading;
};

// The most words one reference is read from ("Song of Solomon 2:1 - Song of Solomon 2:5" has 9).
inline constexpr std::size_t kMostReferenceWords = 12;

// The reference the longest run of words starting at from reads as, leaving at least keep words
// after it; nullopt when no such run reads as one.
std::optional<TypedReference> LeadingReference(const std::vector<std::string>& words,
                                               std::size_t from, std::size_t keep = 0);

// The refusal of words from `from` on that read as no reference: the reason of the run that a
// user most likely meant as one (a reference and the chapter or verse after it, "1 Cor 133"),
// else of the first word.
std::string ReferenceRefusal(const std::vector<std::string>& words, std::size_t from);

// The word at `at` carries on the reference before it, so a reference must not end before it: a
// number ("1 Cor 133", "Rom 8:28ff" split as "8:28ff") that starts no reference of its own (as
// "2" of "1 Cor 13 2 Cor 1" and "3 John" do).
bool ContinuesReference(const std::vector<std::string>& words, std::size_t at);

// Tells err, under the command's name, how vellix read a reference beyond what was typed: words
// joined into one, a rewrite, a "," read as a range, a verse letter read as the whole verse.
// forNote: the reference is a note's, which is on one passage.
void ShowReading(const char* command, const TypedReference& reference, bool forNote,
                 std::ostream& err);

// Every reference of words, one after the other, each shown as ShowReading shows it; nullopt
// after telling err, under the command's name, why a word begins no reference.
std::optional<std::vector<TypedReference>> ReadReferenceWords(const char* command,
                                                              const std::vector<std::string>& words,
                                                              std::ostream& err);

// The one passage a reference names (a PASSAGE argument), looked up at full width; nullopt after
// telling err why there is none, *status then kUsage for a list and kNothingFound otherwise.
std::optional<Passage> PassageOfReference(const char* command, const TypedReference& reference,
                                          const VerseNumbering& numbering, std::ostream& err,
                                          ExitStatus* status);

// A PASSAGE option's value and the words after it (search --passage Rom 8 faith): the passage is
// the longest run from the value on that reads as one and leaves at least keep words; *rest gets
// the words after it. nullopt after telling err why there is none (*status as above).
std::optional<Passage> ReadPassageThenWords(const char* command, const std::string& value,
                                            const std::vector<std::string>& words, std::size_t keep,
                                            const VerseNumbering& numbering, std::ostream& err,
                                            ExitStatus* status, std::vector<std::string>* rest);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_REFERENCE_ARGUMENT_H
