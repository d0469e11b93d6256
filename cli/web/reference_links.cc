#include "web/reference_links.h"

#include <cctype>

#include "passages/reference_spelling.h"

namespace vellix::cli {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits from at; at itself when there are none.
std::size_t DigitsEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The end of what reads as a reference starting at `at` ("1 Cor 13", "Rom 8:28", "Jn 3:16-18"),
// by its shape alone: an optional ordinal, a capitalised name, a blank and a chapter with an
// optional verse and end. npos when nothing of that shape starts there.
std::size_t ReferenceShapeEnd(std::string_view text, std::size_t at) {
  std::size_t i = at;
  if (i < text.size() && text[i] >= '1' && text[i] <= '3') {
    ++i;
    if (i < text.size() && text[i] == ' ') ++i;
  }
  if (i >= text.size() || !std::isupper(static_cast<unsigned char>(text[i]))) {
    return std::string_view::npos;
  }
  const std::size_t nameStart = i;
  while (i < text.size() && IsLetter(text[i])) ++i;
  if (i - nameStart < 2) return std::string_view::npos;
  if (i < text.size() && text[i] == '.') ++i;
  if (i >= text.size() || text[i] != ' ') return std::string_view::npos;
  std::size_t end = DigitsEnd(text, i + 1);
  if (end == i + 1) return std::string_view::npos;
  // ":verse", then "-verse" or "-chapter:verse", each taken only when digits follow.
  auto digitsAfter = [&](std::size_t from, char mark) {
    if (from < text.size() && text[from] == mark) {
      const std::size_t next = DigitsEnd(text, from + 1);
      if (next > from + 1) return next;
    }
    return from;
  };
  end = digitsAfter(end, ':');
  const std::size_t rangeEnd = digitsAfter(end, '-');
  if (rangeEnd != end) end = digitsAfter(rangeEnd, ':');
  return end;
}

}  // namespace

std::vector<TextPart> ReferenceParts(std::string_view text, const PassageLink& link) {
  std::vector<TextPart> parts;
  std::size_t plainStart = 0;
  for (std::size_t at = 0; at < text.size();) {
    const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = wordStart ? ReferenceShapeEnd(text, at) : std::string_view::npos;
    if (end == std::string_view::npos) {
      ++at;
      continue;
    }
    const std::string_view candidate = text.substr(at, end - at);
    const ReferenceReading reading = ReadReference(candidate);
    if (!reading.problem.empty() || reading.passages.empty()) {
      ++at;
      continue;
    }
    if (at > plainStart)
      parts.push_back({std::string(text.substr(plainStart, at - plainStart)), ""});
    parts.push_back({std::string(candidate), link(reading.passages.front())});
    plainStart = at = end;
  }
  if (plainStart < text.size()) parts.push_back({std::string(text.substr(plainStart)), ""});
  return parts;
}

}  // namespace vellix::cli
