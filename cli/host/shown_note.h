// FINDTEXT names the note it found by its set code and its reference fitted to 20 characters, which
// a long range across books does not fit ("Mt 1:1 - Revelation " for Matthew 1:1 to Revelation
// 22:21), so two notes may share one text. ShownNotes finds the note itself: among the notes of the
// set that overlap the text's first verse (VxNotesOfPassage, with whole references and texts), the
// one that begins there and whose reference fitted to 20 characters is the text.
#ifndef VELLIX_CLI_HOST_SHOWN_NOTE_H
#define VELLIX_CLI_HOST_SHOWN_NOTE_H

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "host/passage_notes.h"
#include "passages/verse_numbering.h"

namespace vellix::cli {

// The width the library fits the reference of a found or listed note to.
inline constexpr std::uint16_t kShownWidth = 20;

class ShownNotes {
 public:
  explicit ShownNotes(const VerseNumbering& numbering) : numbering_(numbering) {}

  // The note of the set with code that the library showed as shown, with its whole text. Of the
  // notes that share a shown text, the first in Bible order not given out before by this object is
  // the answer, so each is given out once. nullopt when no note of the set fits.
  std::optional<PassageNote> Find(std::string_view code, std::string_view shown);

 private:
  const VerseNumbering& numbering_;
  std::set<std::pair<std::string, std::string>> givenOut_;  // (code, whole reference)
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_SHOWN_NOTE_H
