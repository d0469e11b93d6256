// The line scanner behind the profile lookups and edits.
#include "platform/profile_text.h"

#include <cerrno>
#include <cstddef>

namespace vellix {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

constexpr char FoldLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
  }
  return true;
}

// One line as offsets into the text: [begin, contentEnd) is its content, [contentEnd, end) its
// line end ("\n" or "\r\n"), empty for a last line without one. A "\r" not followed by "\n"
// belongs to the content.
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
};

Line LineAt(std::string_view text, std::size_t begin) {
  Line line;
  line.begin = begin;
  const std::size_t newline = text.find('\n', begin);
  line.end = newline == std::string_view::npos ? text.size() : newline + 1;
  line.contentEnd = newline == std::string_view::npos ? text.size() : newline;
  if (newline != std::string_view::npos && newline > begin && text[newline - 1] == '\r') {
    --line.contentEnd;
  }
  return line;
}

// The name of a section header line, or nullopt when the line is none.
std::optional<std::string_view> SectionName(std::string_view content) {
  const std::string_view body =
      content.substr(std::min(content.size(), content.find_first_not_of(kBlanks)));
  if (body.empty() || body.front() != '[') return std::nullopt;
  const std::size_t close = body.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trimmed(body.substr(1, close - 1));
}

// A key line: its name, and where in the content its value starts (after "=" and the blanks that
// follow it).
struct KeyLine {
  std::string_view name;
  std::size_t valueBegin = 0;
};

std::optional<KeyLine> KeyOf(std::string_view content) {
  const std::size_t first = content.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || content[first] == ';' || content[first] == '[') {
    return std::nullopt;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  KeyLine key;
  key.name = Trimmed(content.substr(0, equals));
  if (key.name.empty()) return std::nullopt;
  key.valueBegin = std::min(content.size(), content.find_first_not_of(kBlanks, equals + 1));
  return key;
}

// Where a section and a key were found. With the key found, keyLine and valueBegin (an offset
// into the text) say where its value starts; otherwise lastLine is the line after which a new key
// of the section goes.
struct Location {
  bool sectionFound = false;
  bool keyFound = false;
  Line keyLine;
  std::size_t valueBegin = 0;
  Line lastLine;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
  Location location;
  bool inSection = false;
  for (std::size_t begin = 0; begin < text.size();) {
    const Line line = LineAt(text, begin);
    begin = line.end;
    const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
    if (const auto name = SectionName(content)) {
      if (inSection) break;  // the section ends at the next header
      if (NamesEqual(*name, section)) {
        location.sectionFound = inSection = true;
        location.lastLine = line;
      }
      continue;
    }
    if (!inSection) continue;
    const auto keyLine = KeyOf(content);
    if (!keyLine) continue;
    location.lastLine = line;
    if (NamesEqual(keyLine->name, key)) {
      location.keyFound = true;
      location.keyLine = line;
      location.valueBegin = line.begin + keyLine->valueBegin;
      break;
    }
  }
  return location;
}

std::string_view LineEndOf(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
  return "\n";
}

bool EndsWithLineEnd(std::string_view text) { return !text.empty() && text.back() == '\n'; }

// Whether the last line of a text that ends with a line end is blank.
bool EndsWithBlankLine(std::string_view text) {
  std::string_view rest = text.substr(0, text.size() - 1);
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  const std::size_t lastNewline = rest.find_last_of('\n');
  return Trimmed(lastNewline == std::string_view::npos ? rest : rest.substr(lastNewline + 1))
      .empty();
}

bool HasLineEndOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Status InvalidEntry(std::string_view what) { return Status::Error(EINVAL, std::string(what)); }

}  // namespace

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
  section = Trimmed(section);
  key = Trimmed(key);
  if (section.empty() || key.empty()) return std::nullopt;
  const Location location = Locate(text, section, key);
  if (!location.keyFound) return std::nullopt;
  return Trimmed(
      text.substr(location.valueBegin, location.keyLine.contentEnd - location.valueBegin));
}

Status CheckProfileEntry(std::string_view section, std::string_view key, std::string_view value) {
  section = Trimmed(section);
  key = Trimmed(key);
  if (section.empty()) return InvalidEntry("A profile section needs a name");
  if (key.empty()) return InvalidEntry("A profile key needs a name");
  if (HasLineEndOrZero(section) || section.find(']') != std::string_view::npos) {
    return InvalidEntry("A profile section name cannot hold ']', a line end or a zero byte");
  }
  if (HasLineEndOrZero(key) || key.find('=') != std::string_view::npos || key.front() == ';' ||
      key.front() == '[') {
    return InvalidEntry(
        "A profile key name cannot hold '=', a line end or a zero byte, nor start with ';' or '['");
  }
  if (HasLineEndOrZero(value)) {
    return InvalidEntry("A profile value cannot hold a line end or a zero byte");
  }
  return Status::Ok();
}

std::string WithProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  section = Trimmed(section);
  key = Trimmed(key);
  // A read drops the blanks around a value, so they are not written either: kept, they would add
  // up, since a replaced line keeps its own blanks after "=" (" x" over "k= x" would give "k=  x").
  value = Trimmed(value);
  const std::string_view lineEnd = LineEndOf(text);
  const Location location = Locate(text, section, key);
  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (location.keyFound) {
    result.append(text.substr(0, location.valueBegin));
    result.append(value);
    result.append(text.substr(location.keyLine.contentEnd));
    return result;
  }
  if (location.sectionFound) {
    const Line& after = location.lastLine;
    result.append(text.substr(0, after.end));
    if (after.end == after.contentEnd) result.append(lineEnd);
    result.append(key).append("=").append(value).append(lineEnd);
    result.append(text.substr(after.end));
    return result;
  }
  result.append(text);
  if (!result.empty() && !EndsWithLineEnd(result)) result.append(lineEnd);
  if (!result.empty() && !EndsWithBlankLine(result)) result.append(lineEnd);
  result.append("[").append(section).append("]").append(lineEnd);
  result.append(key).append("=").append(value).append(lineEnd);
  return result;
}

}  // namespace vellix
