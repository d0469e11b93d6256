// The library names a note it found or lists by a reference text of at most 20 characters
// (FINDTEXT, GETNOTELIST). A long range across books does not fit: its text is cut and then names
// another passage or none ("Mt 1:1 - Revelation " for Matthew 1:1 to Revelation 22:21), and two
// notes may share one cut text. NoteResolver finds the note each such text stands for.
#ifndef VELLIX_CLI_HOST_NOTE_RESOLVER_H
#define VELLIX_CLI_HOST_NOTE_RESOLVER_H

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "host/note_address.h"
#include "passages/verse_numbering.h"

namespace vellix::cli {

// The width of the library's reference text of a found or listed note.
inline constexpr std::uint16_t kShownWidth = 20;

class NoteResolver {
 public:
  explicit NoteResolver(const VerseNumbering& numbering) : numbering_(numbering) {}

  // The address of the note of the set with code that the library showed as shown. A text that
  // may be cut (20 characters, across books) stands for every range with the same start whose
  // 20-character text it is; of those that have a note in the set, the first not given out before
  // by this resolver is the answer, so the notes that share a text are each given out once.
  // nullopt when no note of the set fits.
  std::optional<NoteAddress> Resolve(std::string_view code, std::string_view shown);

 private:
  std::optional<NoteAddress> ResolveCut(std::string_view code, std::string_view shown);

  const VerseNumbering& numbering_;
  std::set<std::string> givenOut_;  // the requests of the cut texts resolved so far
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_RESOLVER_H
