// The one order of the notes of a passage, in every command, the export and the page: by their
// first verse; of notes that start at the same verse, the wider before the narrower (the note on
// Romans, then on Romans 1, then on Romans 1:1-5, then on Romans 1:1); then in the order the
// library gave them, which is the order of the sets. A passage stands before the passages inside
// it, as a heading before its sections, so a book's or a chapter's note introduces the notes on
// its verses wherever it is listed, and the Markdown export files it under its own heading.
#ifndef VELLIX_CLI_HOST_NOTE_ORDER_H
#define VELLIX_CLI_HOST_NOTE_ORDER_H

#include <cstdint>
#include <vector>

#include "host/passage_notes.h"

namespace vellix::cli {

// Whether the passage first..last of a comes before that of b (verse indexes).
constexpr bool InPassageOrder(std::uint32_t firstA, std::uint32_t lastA, std::uint32_t firstB,
                              std::uint32_t lastB) {
  return firstA != firstB ? firstA < firstB : lastA > lastB;
}

// Sorts notes into that order, notes on one passage kept as they came.
void PutInPassageOrder(std::vector<PassageNote>& notes);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_ORDER_H
