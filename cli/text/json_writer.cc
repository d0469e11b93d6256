/*
 * Turns byte strings and values into JSON text, sent to a stream as the calls arrive. JsonString
 * does the escaping for both keys and string values, taking UTF-8 sequences from DecodeUtf8.
 * JsonWriter places the commas: values, keys and opening brackets pass through BeforeValue, which
 * consults a stack with one flag per open array or object. Callers must pair each Begin with its
 * End and follow each Key with one value, since nothing here checks the nesting.
 */
#include "text/json_writer.h"

#include "text/unicode_sequence.h"

namespace vellix::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& literal, std::uint32_t unit) {
  literal += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) literal += kHexDigits[(unit >> shift) & 0xf];
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string literal = "\"";
  literal.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const Utf8Sequence sequence = DecodeUtf8(text, at);
      if (sequence.length == 0) {
        AppendEscape(literal, kByteEscapeBase + byte);
      } else if (sequence.codePoint > 0xffff) {
        const std::uint32_t offset = sequence.codePoint - 0x10000;
        AppendEscape(literal, 0xd800 + (offset >> 10));
        AppendEscape(literal, 0xdc00 + (offset & 0x3ff));
        // The loop adds the last step itself, hence one less than the length.
        at += sequence.length - 1;
      } else {
        AppendEscape(literal, sequence.codePoint);
        at += sequence.length - 1;
      }
      continue;
    }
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
          AppendEscape(literal, byte);
        }
    }
  }
  literal += '"';
  return literal;
}

// A value after a key needs no comma, because the key already went through here and wrote it. With
// no container open nothing is written, so separating top-level values is left to the caller.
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
  // Must come before the push, so that the comma and the mark belong to the enclosing container
  // and not to the new one.
  BeforeValue();
  out_ << bracket;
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
  // Set after BeforeValue, which would otherwise clear it and leave out the comma before this key.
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

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
  return *this;
}

}  // namespace vellix::cli
