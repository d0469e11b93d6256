/*
 * Streams JSON to the output as the calls come in and places the commas itself. Values, keys and
 * opening brackets first pass through BeforeValue, which decides on a comma from afterKey_ and
 * from the top entry of hasMembers_. Nesting is not checked, so callers must pair each Begin with
 * its End and give a Key before each value in an object.
 */
#include "json_writer.h"

namespace vellix::cli {

std::string JsonString(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string literal = "\"";
  literal.reserve(text.size() + 2);
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and spoil the range test and the
    // shift.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\b':
        literal += "\\b";
        break;
      case '\f':
        literal += "\\f";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      case '\t':
        literal += "\\t";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7f) {
          literal += c;
        } else {
          literal += "\\u00";
          literal += kHexDigits[byte >> 4];
          literal += kHexDigits[byte & 0xf];
        }
    }
  }
  literal += '"';
  return literal;
}

// For {"a":1,"b":2}, Key a finds false and writes no comma, the 1 only resets afterKey_, and Key b
// finds true and writes the comma.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasMembers_.empty()) {
    if (hasMembers_.back()) out_ << ',';
    hasMembers_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ << bracket;
  // Pushed after BeforeValue, which must see the parent's entry.
  hasMembers_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  if (!hasMembers_.empty()) hasMembers_.pop_back();
  out_ << bracket;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ << JsonString(key) << ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ << JsonString(text);
  return *this;
}

JsonWriter& JsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  out_ << value;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
  return *this;
}

}  // namespace vellix::cli
