// A small streaming JSON writer for the --json output of the commands and for note exports.
//
// Strings are byte strings, as the library's texts are, and come out as pure-ASCII JSON from which
// the original bytes can be recovered exactly:
// - printable ASCII stands for itself, with \" and \\ escaped; the usual control escapes (\n, \t,
//   ...) and \u00XX for the other bytes below 0x20 and for 0x7f;
// - a well-formed UTF-8 sequence becomes the \uXXXX escape of its code point (a surrogate pair
//   above U+FFFF), so a JSON reader gets the text a user wrote in UTF-8 as it is;
// - any other byte from 0x80 to 0xff becomes the lone surrogate \udc80 to \udcff, the scheme by
//   which a reader recovers bytes that are not UTF-8 (in Python:
//   value.encode("utf-8", "surrogateescape")).
#ifndef VELLIX_CLI_TEXT_JSON_WRITER_H
#define VELLIX_CLI_TEXT_JSON_WRITER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// The lone surrogate that stands for a byte of 0x80 or more outside UTF-8: kByteEscapeBase + byte.
inline constexpr std::uint32_t kByteEscapeBase = 0xdc00;

// The JSON string literal, quotes included, that holds the bytes of text.
std::string JsonString(std::string_view text);

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  // The key of the next member of the object being written.
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(std::uint64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::ostream& out_;
  std::vector<bool> hasMembers_;  // one entry per open array or object
  bool afterKey_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_JSON_WRITER_H
