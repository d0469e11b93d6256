// A small JSON reader for what vellix reads back: its own note exports, or files in the same form
// that other tools wrote or edited.
//
// Strings are read back into bytes as JsonString (json_writer.h) writes them: an escape \udc80 to
// \udcff is the one byte 0x80 to 0xff; any other code point, escaped or written as raw UTF-8,
// becomes its UTF-8 bytes; raw bytes of 0x80 or more that are not UTF-8 are kept as they are. A
// string may not hold the zero byte (\u0000), which no text of the library can hold, nor a lone
// surrogate other than those of \udc80 to \udcff.
#ifndef VELLIX_CLI_TEXT_JSON_READER_H
#define VELLIX_CLI_TEXT_JSON_READER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellix::cli {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // the bytes of a string; the text of a number as written
  std::vector<JsonValue> elements;
  // The members of an object in the order written: memberKeys[i] names memberValues[i]. Two
  // vectors, as a pair holding a JsonValue would need the type complete here, which clang's
  // library insists on.
  std::vector<std::string> memberKeys;
  std::vector<JsonValue> memberValues;
  std::size_t line = 1;  // the line the value starts on, counted from 1

  // The first member of an object with this key; nullptr when there is none or this is no object.
  const JsonValue* Member(std::string_view key) const;
};

// Reads a text that holds any number of JSON values one after another, separated by blanks or line
// ends (one value alone, JSON Lines, or values run together).
class JsonReader {
 public:
  // Values nested deeper than this are refused, so a hostile text cannot exhaust the stack.
  static constexpr std::size_t kMaxDepth = 64;

  // The text must outlive the reader, which reads it in place.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The next value; nullopt at the end of the text, and on an error, which problem() then names
  // (with its line). After an error every call returns nullopt.
  std::optional<JsonValue> Next();
  const std::string& problem() const { return problem_; }

 private:
  bool ReadValue(JsonValue& value, std::size_t depth);
  bool ReadString(std::string& bytes);
  bool ReadNumber(std::string& text);
  bool ReadEscape(std::string& bytes);
  bool ReadHexUnit(std::uint32_t& unit);
  bool ReadWord(std::string_view word);
  void SkipBlanks();
  bool Fail(const std::string& what);

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::string problem_;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_JSON_READER_H
