/*
 * Runs one search over several calls, all sharing position_, which the library gets by address, so
 * each page goes on from where it stands.
 */
#include "host/note_search.h"

#include <utility>

namespace vellix::cli {

NoteSearch::NoteSearch(std::string text, std::string passage, std::string code, std::uint16_t flags,
                       std::uint32_t textBytes, std::uint32_t pageHits, SearchPlace from)
    : text_(std::move(text)),
      passage_(std::move(passage)),
      code_(std::move(code)),
      flags_(flags),
      textBytes_(textBytes),
      pageHits_(pageHits) {
  position_.size = sizeof position_;
  position_.firstVerse = from.first;
  position_.lastVerse = from.last;
  position_.file = from.file;
}

std::optional<PassageNotes> NoteSearch::NextPage() {
  if (done_) return PassageNotes{};
  std::optional<PassageNotes> page = TakePassageNotes(VxSearchNotesPage(
      text_.c_str(), passage_.c_str(), code_.c_str(), flags_, textBytes_, pageHits_, &position_));
  // A failure ends the search too: it gives nullopt once, and later calls give an empty page, so
  // the caller must check each result.
  done_ = !page || !page->more || page->stopped;
  return page;
}

SearchPlace NoteSearch::Place() const {
  return {position_.firstVerse, position_.lastVerse, position_.file};
}

}  // namespace vellix::cli
