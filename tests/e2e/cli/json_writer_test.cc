// The JSON output of vellix: byte strings escaped so any text gives valid ASCII JSON.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vellix::cli {
namespace {

// The raw bytes of a text and the JSON literal expected for them, with its surrounding quotes.
struct EscapeCase {
  std::string text;
  std::string literal;
};

// The zero byte needs an explicit length, since a plain literal would end at it. The case " ~"
// holds the two ends of the printable range, 0x20 and 0x7e, which stay as they are, while 0x7f is
// escaped.
const EscapeCase kEscapeCases[] = {
    {"", R"("")"},
    {"Gen 1:1", R"("Gen 1:1")"},
    {"\"", R"("\"")"},
    {"\\", R"("\\")"},
    {"/", R"("/")"},
    {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
    {std::string("\0", 1), R"("\u0000")"},
    {"\x01\x1f", R"("\u0001\u001f")"},
    {" ~", R"(" ~")"},
    {"\x7f", R"("\u007f")"},
    {"\x80\xff", R"("\u0080\u00ff")"},
    // UTF-8 bytes are bytes too: é as two code points, so the bytes come back exactly.
    {"G\xc3\xa9n", R"("G\u00c3\u00a9n")"},
};

TEST(VellixJsonStringTest, EscapesEveryByteThatNeedsIt) {
  for (const EscapeCase& escape : kEscapeCases) {
    EXPECT_EQ(JsonString(escape.text), escape.literal);
  }
}

TEST(VellixJsonStringTest, EveryByteValueGivesPrintableAscii) {
  std::string everyByte;
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int byte = 0; byte <= 255; ++byte) everyByte += static_cast<char>(byte);
  for (const char c : JsonString(everyByte)) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// Empty and filled containers stand next to each other, so a comma missing after a closed
// container, or one too many after an opening bracket, changes the text.
TEST(VellixJsonWriterTest, SeparatesMembersAndElements) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginArray();
  json.BeginObject().Key("a").Number(1).Key("b").BeginArray().Bool(true).Bool(false).EndArray();
  json.Key("c").BeginObject().EndObject().EndObject();
  json.BeginObject().EndObject().String("x").Number(65535);
  json.BeginArray().EndArray();
  json.EndArray();
  EXPECT_EQ(out.str(), R"([{"a":1,"b":[true,false],"c":{}},{},"x",65535,[]])");
}

TEST(VellixJsonWriterTest, EscapesKeys) {
  std::ostringstream out;
  // The temporary writer lives until the end of the whole chained statement.
  JsonWriter(out).BeginObject().Key("a\"b").String("\n").EndObject();
  EXPECT_EQ(out.str(), R"({"a\"b":"\n"})");
}

}  // namespace
}  // namespace vellix::cli
