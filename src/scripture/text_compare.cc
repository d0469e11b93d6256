// The process-wide case mode and the comparisons that honour it.
#include "scripture/text_compare.h"

#include <algorithm>

namespace vellix {
namespace {

// Book names are compared without regard to case from the moment the book table is built, so the
// mode starts in that state.
CaseMode caseMode = CaseMode::kIgnoreCase;

bool FoldedEqual(char a, char b) noexcept { return FoldCase(a) == FoldCase(b); }

}  // namespace

void SetCaseMode(CaseMode mode) noexcept { caseMode = mode; }
CaseMode CurrentCaseMode() noexcept { return caseMode; }

bool TextEquals(std::string_view a, std::string_view b) noexcept {
  if (caseMode == CaseMode::kMatchCase) return a == b;
  return std::ranges::equal(a, b, FoldedEqual);
}

std::size_t TextFind(std::string_view haystack, std::string_view needle) noexcept {
  if (caseMode == CaseMode::kMatchCase) return haystack.find(needle);
  auto found =
      std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), FoldedEqual);
  if (found == haystack.end() && !needle.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(found - haystack.begin());
}

}  // namespace vellix
