// The references inside a note's text ("see Rom 8:28", "cf. Jn 3:16-18", "1 Cor 13"), found so
// that the page can show each as a link to its passage. A candidate has the shape of a reference
// (an optional ordinal, a capitalised name, a blank, a chapter with an optional verse and end),
// and is taken only when vellix's reference reader, over the library's own parser, reads it whole.
#ifndef VELLIX_CLI_WEB_REFERENCE_LINKS_H
#define VELLIX_CLI_WEB_REFERENCE_LINKS_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// A piece of a text: plain, or a reference with the place the page links it to.
struct TextPart {
  std::string text;
  std::string link;  // "" for plain text; else "Book/chapter" or "Book/chapter/verse"
  friend bool operator==(const TextPart&, const TextPart&) = default;
};

// The link of a passage in the library's grammar (the first passage a reference reads as).
using PassageLink = std::function<std::string(std::string_view passage)>;

// text cut into plain pieces and references, in order; joined, the pieces give text back.
std::vector<TextPart> ReferenceParts(std::string_view text, const PassageLink& link);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_REFERENCE_LINKS_H
