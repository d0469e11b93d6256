// A small streaming JSON writer for the --json output of the commands.
//
// Strings are byte strings, as the library's texts are: each byte is written as the code point of
// the same value, so bytes 0x80 to 0xff come out as \u0080 to \u00ff and any text gives valid,
// pure-ASCII JSON from which the original bytes can be recovered exactly (in Python:
// value.encode("latin-1")).
#ifndef VELLIX_CLI_JSON_WRITER_H
#define VELLIX_CLI_JSON_WRITER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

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

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::ostream& out_;
  std::vector<bool> hasMembers_;  // one entry per open array or object
  bool afterKey_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_JSON_WRITER_H
