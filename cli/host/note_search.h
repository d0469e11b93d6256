// NoteSearch: FINDTEXT note by note, through the set of one code (modes 3 then 4) or through all
// open sets (modes 5 then 6). Each hit is a note with a match at its first match; each note is
// reported once.
#ifndef VELLIX_CLI_HOST_NOTE_SEARCH_H
#define VELLIX_CLI_HOST_NOTE_SEARCH_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vellix::cli {

struct SearchHit {
  std::string code;
  std::string shown;       // the note's reference as the library wrote it, at most 20 characters
  std::uint16_t position;  // of the first match in the note's text
};

class NoteSearch {
 public:
  // code: the set to search, nullopt for all. matchCase: letters compare exactly.
  NoteSearch(std::string text, const std::optional<std::string>& code, bool matchCase);

  // The next note with a match; nullopt when there is none, or when the search was stopped
  // through Should_I_Quit (Stopped()).
  std::optional<SearchHit> Next();
  bool Stopped() const { return stopped_; }

 private:
  std::string text_;
  bool allSets_;
  std::uint16_t matchCase_;
  bool started_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  // A request on the way in (the code, a blank), the hit's "CODE:reference" on the way out; room
  // for the longest request, of which FINDTEXT reads 150 bytes.
  std::array<char, 151> noteRef_{};
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SEARCH_H
