/*
 * Copies a reference text through in one pass, turning "Psalms " into "Psalm " wherever the number
 * after it stands for one psalm.
 */
#include "passages/people_text.h"

namespace vellix::cli {
namespace {

// The blank keeps a bare "Psalms" at the end from matching and puts numberStart on the digit.
constexpr std::string_view kPsalms = "Psalms ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits from at.
std::size_t DigitsEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

}  // namespace

std::string PeopleText(std::string_view libraryText) {
  std::string text;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = libraryText.find(kPsalms, at);
    if (found == std::string_view::npos) break;
    const std::size_t numberStart = found + kPsalms.size();
    std::size_t end = DigitsEnd(libraryText, numberStart);
    bool onePsalm = end > numberStart;
    // A verse of the psalm, or verses of it: ":1" or ":1-6", not ":1-24:10".
    if (onePsalm && end < libraryText.size() && libraryText[end] == ':') {
      end = DigitsEnd(libraryText, end + 1);
      if (end < libraryText.size() && libraryText[end] == '-') {
        end = DigitsEnd(libraryText, end + 1);
        onePsalm = end == libraryText.size() || libraryText[end] != ':';
      }
    }
    // "Psalms 23-24" stops at "-" and "Psalms 23:1-Psalms 24:10" at "P", so both keep the plural.
    onePsalm = onePsalm && (end == libraryText.size() || libraryText[end] == ' ' ||
                            libraryText[end] == ';' || libraryText[end] == ',');
    text += libraryText.substr(at, found - at);
    text += onePsalm ? "Psalm " : std::string(kPsalms);
    // Only the name is consumed; the number is copied with the next stretch or the tail.
    at = numberStart;
  }
  return text + std::string(libraryText.substr(at));
}

}  // namespace vellix::cli
