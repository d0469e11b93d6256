/*
 * Reads a text holding one JSON value after another into JsonValue trees, by recursive descent
 * over a single position, at_. Next hands out one top-level value per call; ReadValue picks the
 * kind from the first character and calls itself for members and elements. The readers return
 * false through Fail, which records the problem with its line, and each caller passes that false
 * straight up. A failure is final, so a caller that gets nullopt must look at the problem to tell
 * it from the end of the text.
 */
#include "text/json_reader.h"

#include <cstdint>

#include "text/json_writer.h"

namespace vellix::cli {
namespace {

// Appends one code point in the shortest UTF-8 form, one to four bytes: a lead byte with the high
// bits, then six bits in each following byte. For example, 0xe9 becomes c3 a9.
void AppendUtf8(std::string& bytes, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xc0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xe0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else {
    bytes += static_cast<char>(0xf0 | (codePoint >> 18));
    bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3f));
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Keys and values are parallel vectors in the order of the text. A repeated key is kept by the
// reader, and the first one wins here. The pointer is into this value, so it lasts only while
// memberValues is unchanged.
const JsonValue* JsonValue::Member(std::string_view key) const {
  if (kind != Kind::kObject) return nullptr;
  for (std::size_t i = 0; i < memberKeys.size() && i < memberValues.size(); ++i) {
    if (memberKeys[i] == key) return &memberValues[i];
  }
  return nullptr;
}

std::optional<JsonValue> JsonReader::Next() {
  // After a failure at_ may stand in the middle of a value, so reading on would give nonsense.
  if (!problem_.empty()) return std::nullopt;
  SkipBlanks();
  if (at_ == text_.size()) return std::nullopt;
  JsonValue value;
  if (!ReadValue(value, 0)) return std::nullopt;
  // Two values need something between them ("1 2", not "12"; "{}{}" is fine).
  if (at_ < text_.size() && value.kind == JsonValue::Kind::kNumber && IsDigit(text_[at_])) {
    Fail("a number runs into the next value");
    return std::nullopt;
  }
  return value;
}

bool JsonReader::Fail(const std::string& what) {
  // Keeps only the first problem, the one nearest the cause. The false it returns lets a reader
  // fail in one statement.
  if (problem_.empty()) problem_ = "line " + std::to_string(line_) + ": " + what;
  return false;
}

void JsonReader::SkipBlanks() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '\n') {
      // The only place lines are counted. That suffices because a string may not hold a raw line
      // end, so line ends occur only between tokens.
      ++line_;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return;
    }
    ++at_;
  }
}

bool JsonReader::ReadWord(std::string_view word) {
  // Near the end substr gives a shorter piece, so a cut-off "tru" compares unequal instead of
  // reading past the text.
  if (text_.substr(at_, word.size()) != word) return Fail("a value was expected");
  at_ += word.size();
  return true;
}

bool JsonReader::ReadValue(JsonValue& value, std::size_t depth) {
  // Bounds the recursion, and so the stack a deeply nested text can use. The outermost value has
  // depth 0.
  if (depth >= kMaxDepth) return Fail("values are nested too deeply");
  SkipBlanks();
  // Taken after the blanks, so it is the line where the value starts, not where the one before
  // ended.
  value.line = line_;
  if (at_ == text_.size()) return Fail("the text ends where a value was expected");
  const char c = text_[at_];
  if (c == '{') {
    value.kind = JsonValue::Kind::kObject;
    ++at_;
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    while (true) {
      SkipBlanks();
      if (at_ == text_.size() || text_[at_] != '"')
        return Fail("a key in double quotes was expected");
      std::string key;
      if (!ReadString(key)) return false;
      SkipBlanks();
      if (at_ == text_.size() || text_[at_] != ':') return Fail("\":\" was expected after a key");
      ++at_;
      JsonValue member;
      if (!ReadValue(member, depth + 1)) return false;
      value.memberKeys.push_back(std::move(key));
      value.memberValues.push_back(std::move(member));
      SkipBlanks();
      // After a comma the loop demands another key, so {"a":1,} is refused; the empty object was
      // dealt with above.
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
      } else if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      } else {
        return Fail("\",\" or \"}\" was expected in an object");
      }
    }
  }
  if (c == '[') {
    value.kind = JsonValue::Kind::kArray;
    ++at_;
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    while (true) {
      JsonValue element;
      // An element is required after "[" or a comma, so "[1,]" fails in this call at the "]".
      if (!ReadValue(element, depth + 1)) return false;
      value.elements.push_back(std::move(element));
      SkipBlanks();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
      } else if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      } else {
        return Fail("\",\" or \"]\" was expected in an array");
      }
    }
  }
  if (c == '"') {
    value.kind = JsonValue::Kind::kString;
    return ReadString(value.text);
  }
  if (c == '-' || IsDigit(c)) {
    value.kind = JsonValue::Kind::kNumber;
    return ReadNumber(value.text);
  }
  if (c == 't') {
    value.kind = JsonValue::Kind::kBool;
    value.boolean = true;
    return ReadWord("true");
  }
  if (c == 'f') {
    value.kind = JsonValue::Kind::kBool;
    return ReadWord("false");
  }
  if (c == 'n') {
    value.kind = JsonValue::Kind::kNull;
    return ReadWord("null");
  }
  return Fail("a value was expected");
}

// Checks the JSON form of a number and keeps its characters as written, without converting them,
// so no range or precision is lost here. The caller must have seen a "-" or digit at at_.
bool JsonReader::ReadNumber(std::string& text) {
  const std::size_t begin = at_;
  auto digits = [this] {
    const std::size_t first = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > first;
  };
  if (text_[at_] == '-') ++at_;
  if (at_ < text_.size() && text_[at_] == '0') {
    // A leading 0 stands alone as the integer part; a digit after it is left for the caller to
    // refuse.
    ++at_;
  } else if (!digits()) {
    return Fail("a number was expected");
  }
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    if (!digits()) return Fail("digits were expected after \".\"");
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (!digits()) return Fail("digits were expected in an exponent");
  }
  text = std::string(text_.substr(begin, at_ - begin));
  return true;
}

bool JsonReader::ReadHexUnit(std::uint32_t& unit) {
  // at_ never passes the end of the text, so the subtraction can't wrap.
  if (text_.size() - at_ < 4) return Fail("\\u needs four hex digits");
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[at_++];
    unit <<= 4;
    if (IsDigit(c)) {
      unit |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return Fail("\\u needs four hex digits");
    }
  }
  return true;
}

// Decodes one escape, with at_ just after the backslash, and appends its bytes.
bool JsonReader::ReadEscape(std::string& bytes) {
  if (at_ == text_.size()) return Fail("the text ends inside a string");
  const char c = text_[at_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      bytes += c;
      return true;
    case 'b':
      bytes += '\b';
      return true;
    case 'f':
      bytes += '\f';
      return true;
    case 'n':
      bytes += '\n';
      return true;
    case 'r':
      bytes += '\r';
      return true;
    case 't':
      bytes += '\t';
      return true;
    case 'u':
      break;
    default:
      return Fail("unknown escape \\" + std::string(1, c));
  }
  std::uint32_t unit = 0;
  if (!ReadHexUnit(unit)) return false;
  // Raw control characters are refused in ReadString, so with this check no decoded string holds a
  // zero byte.
  if (unit == 0) return Fail("a string may not hold \\u0000");
  // These 128 units stand for the single bytes 0x80 to 0xff, not for characters. Each is appended
  // as a raw byte, so a decoded string need not be valid UTF-8.
  if (unit >= kByteEscapeBase + 0x80 && unit <= kByteEscapeBase + 0xff) {
    bytes += static_cast<char>(unit - kByteEscapeBase);
    return true;
  }
  if (unit >= 0xdc00 && unit <= 0xdfff) return Fail("a lone low surrogate stands for no text");
  if (unit >= 0xd800 && unit <= 0xdbff) {
    std::uint32_t low = 0;
    if (text_.substr(at_, 2) != "\\u")
      return Fail("a high surrogate must be followed by a low one");
    at_ += 2;
    if (!ReadHexUnit(low)) return false;
    if (low < 0xdc00 || low > 0xdfff) return Fail("a high surrogate must be followed by a low one");
    unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
  }
  AppendUtf8(bytes, unit);
  return true;
}

// Appends to bytes, with at_ on the opening quote, and leaves at_ after the closing one. On
// failure bytes may hold part of the string.
bool JsonReader::ReadString(std::string& bytes) {
  ++at_;  // the opening quote
  while (true) {
    if (at_ == text_.size()) return Fail("the text ends inside a string");
    const char c = text_[at_];
    if (c == '"') {
      ++at_;
      return true;
    }
    if (c == '\\') {
      ++at_;
      if (!ReadEscape(bytes)) return false;
      continue;
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
      return Fail(c == '\n' ? "a string may not hold a raw line end; write \\n"
                            : "a string may not hold a raw control character");
    }
    bytes += c;
    ++at_;
  }
}

}  // namespace vellix::cli
