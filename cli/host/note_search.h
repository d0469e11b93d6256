// NoteSearch: the library's VxSearchNotesPage page after page, so a search of many notes is read,
// shown and let go a page at a time and never makes one block of every hit. The pages together
// are what VxSearchNotes gives, in Bible order, each note with its set code and whole reference.
#ifndef VELLIX_CLI_HOST_NOTE_SEARCH_H
#define VELLIX_CLI_HOST_NOTE_SEARCH_H

#include <cstdint>
#include <optional>
#include <string>

#include "host/passage_notes.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {

// Where a search stands: after the hit of this place (first verse, last verse, the place of its
// set in the list of open sets); all 0 before the first page.
struct SearchPlace {
  std::uint16_t first = 0, last = 0;
  std::uint32_t file = 0;
};

class NoteSearch {
 public:
  // VxSearchNotesPage's arguments: text, passage (empty: the whole canon), code (empty: every open
  // set), flags and textBytes; pageHits records a page at most; from, where the first page goes
  // on after.
  NoteSearch(std::string text, std::string passage, std::string code, std::uint16_t flags,
             std::uint32_t textBytes, std::uint32_t pageHits, SearchPlace from = {});

  // The next page; nullopt when the library refused or failed (it has shown why in a message
  // box). Its notes are never cut; stopped tells that Should_I_Quit stopped it.
  std::optional<PassageNotes> NextPage();
  // No page follows the last one read: the search has reached its end, or was stopped.
  bool Done() const { return done_; }
  // Where the last page ended: a later search from here goes on with the hits after it.
  SearchPlace Place() const;

 private:
  std::string text_, passage_, code_;
  std::uint16_t flags_;
  std::uint32_t textBytes_, pageHits_;
  VxSearchPosition position_{};
  bool done_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SEARCH_H
