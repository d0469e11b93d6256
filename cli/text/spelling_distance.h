// How far apart two spellings are, for the "did you mean" of a misspelled book name or code.
#ifndef VELLIX_CLI_TEXT_SPELLING_DISTANCE_H
#define VELLIX_CLI_TEXT_SPELLING_DISTANCE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// The edit distance of a and b (insertions, deletions and replacements of one byte each), letters
// compared without regard to case.
std::size_t SpellingDistance(std::string_view a, std::string_view b);

// The candidate nearest to word, when it is near enough to be what the user meant: at most two
// edits away and fewer edits than half the word's length. The first of equally near ones.
std::optional<std::string> NearestSpelling(std::string_view word,
                                           const std::vector<std::string>& candidates);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_SPELLING_DISTANCE_H
