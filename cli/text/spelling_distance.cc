/*
 * Measures edit distance with a single table row and uses it to pick a suggestion from a list.
 */
#include "text/spelling_distance.h"

#include <algorithm>
#include <cctype>

namespace vellix::cli {
namespace {

// The cast is needed because tolower is undefined for negative char values other than EOF.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t SpellingDistance(std::string_view a, std::string_view b) {
  // One row of the classic table at a time: row[j] is the distance of a[0..i) and b[0..j).
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's entry at j - 1, which row[j - 1] no longer has once overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t replace = diagonal + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1);
      // The cheapest of dropping a byte of a, adding one of b, or replacing. Swapped letters cost
      // two: "Jhon" to "John" is 2.
      row[j] = std::min({above + 1, row[j - 1] + 1, replace});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> NearestSpelling(std::string_view word,
                                           const std::vector<std::string>& candidates) {
  constexpr std::size_t kMostEdits = 2;
  std::optional<std::string> nearest;
  std::size_t best = kMostEdits + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = SpellingDistance(word, candidate);
    // "Jon" finds "John" (1 * 2 < 3), but "Jhon" does not (2 * 2 is not below 4). The strict
    // comparison with best keeps the earlier candidate on a tie.
    if (distance < best && distance * 2 < word.size()) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

}  // namespace vellix::cli
