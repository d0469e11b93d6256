#include "host/shown_note.h"

#include "passages/library_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// What the formatter puts between the two ends of a range across books; a text cut inside the
// second end still holds the whole first one before it.
constexpr std::string_view kBookSeparator = " - ";

}  // namespace

std::optional<PassageNote> ShownNotes::Find(std::string_view code, std::string_view shown) {
  const std::string start(shown.substr(0, shown.find(kBookSeparator)));
  VerseTriple first;
  std::uint16_t endChapter = 0, endVerse = 0;
  GET_RANGE_VALUES(start.c_str(), &first.book, &first.chapter, &first.verse, &endChapter,
                   &endVerse);
  const VerseIndex firstIndex = numbering_.IndexOf(first);
  if (firstIndex == 0) return std::nullopt;
  std::optional<PassageNotes> found = NotesOfPassage(VerseText(first), code, VX_NOTE_MAX_LENGTH);
  if (!found) return std::nullopt;
  for (PassageNote& note : found->notes) {
    if (note.first != firstIndex || RangeAbbreviation(note.ref, kShownWidth) != shown) continue;
    if (!givenOut_.insert({note.code, note.ref}).second) continue;
    return std::move(note);
  }
  return std::nullopt;
}

}  // namespace vellix::cli
