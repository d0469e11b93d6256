// A seeded corpus of reference texts of the shapes users type, for the parsing and formatting
// workloads.
#pragma once

#include <string>
#include <vector>

namespace vellix::bench {

// `count` references: single verses 30%, ranges inside a chapter 20% and across chapters 10%,
// whole chapters 15%, whole books 5%, ranges across books 5%, verses of books of one chapter 15%.
// Book names come in full, as a short form, or as a beginning of the full name that still names
// the same book. The same seed gives the same corpus.
std::vector<std::string> ReferenceCorpus(std::size_t count, unsigned seed = 20261222);

}  // namespace vellix::bench
