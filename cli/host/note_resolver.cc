#include "host/note_resolver.h"

#include "passages/library_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// What the formatter puts between the two ends of a range across books.
constexpr std::string_view kBookSeparator = " - ";

}  // namespace

std::optional<NoteAddress> NoteResolver::Resolve(std::string_view code, std::string_view shown) {
  if (shown.size() >= kShownWidth && shown.find(kBookSeparator) != std::string_view::npos) {
    return ResolveCut(code, shown);
  }
  return AddressOf(code, shown);
}

std::optional<NoteAddress> NoteResolver::ResolveCut(std::string_view code, std::string_view shown) {
  const std::string start(shown.substr(0, shown.find(kBookSeparator)));
  VerseTriple first;
  std::uint16_t endChapter = 0, endVerse = 0;
  GET_RANGE_VALUES(start.c_str(), &first.book, &first.chapter, &first.verse, &endChapter,
                   &endVerse);
  const VerseIndex firstIndex = numbering_.IndexOf(first);
  if (firstIndex == 0) return std::nullopt;
  const std::string startText = VerseText(first) + "-";
  // Every last verse in a later book; the range must print as shown at the library's width.
  const VerseIndex from = numbering_.IndexOf(first.book + 1u, 1, 1);
  for (VerseIndex last = from; from != 0 && last <= numbering_.LastVerse(); ++last) {
    const std::string candidate = startText + VerseText(numbering_.Decode(last));
    if (RangeAbbreviation(candidate, kShownWidth) != shown) continue;
    std::optional<NoteAddress> address = AddressOf(code, candidate);
    if (!address || givenOut_.count(address->Request()) != 0) continue;
    if (ReadNote(*address).lookup != NoteLookup::kFound) continue;
    givenOut_.insert(address->Request());
    return address;
  }
  return std::nullopt;
}

}  // namespace vellix::cli
