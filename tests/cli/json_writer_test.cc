// The JSON output of vellix and its reader: byte strings escaped so any text gives valid ASCII
// JSON, and read back byte for byte.
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "text/json_reader.h"
#include "text/note_archive.h"

namespace vellix::cli {
namespace {

struct EscapeCase {
  std::string text;
  std::string literal;
};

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
    // UTF-8 as the code points it encodes; above U+FFFF as a surrogate pair.
    {"G\xc3\xa9n", R"("G\u00e9n")"},
    {"\xe2\x82\xac", R"("\u20ac")"},
    {"\xf0\x9f\x93\x96", R"("\ud83d\udcd6")"},
    {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},
    // Bytes outside UTF-8 as the lone surrogates \udc80 to \udcff: stray continuation bytes, a
    // sequence cut short, overlong forms, an encoded surrogate, a value above U+10FFFF.
    {"\x80\xff", R"("\udc80\udcff")"},
    {"\xc3", R"("\udcc3")"},
    {"\xe2\x82x", R"("\udce2\udc82x")"},
    {"\xc0\xaf", R"("\udcc0\udcaf")"},
    {"\xe0\x80\xaf", R"("\udce0\udc80\udcaf")"},
    {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
    {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
};

TEST(VellixJsonStringTest, EscapesEveryByteThatNeedsIt) {
  for (const EscapeCase& escape : kEscapeCases) {
    EXPECT_EQ(JsonString(escape.text), escape.literal);
  }
}

TEST(VellixJsonStringTest, EveryByteValueGivesPrintableAscii) {
  std::string everyByte;
  for (int byte = 0; byte <= 255; ++byte) everyByte += static_cast<char>(byte);
  for (const char c : JsonString(everyByte)) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// The bytes a JSON text's first value, a string, stands for; nullopt when it does not read.
std::optional<std::string> ReadBack(const std::string& literal) {
  JsonReader reader(literal);
  const std::optional<JsonValue> value = reader.Next();
  if (!value || value->kind != JsonValue::Kind::kString) return std::nullopt;
  return value->text;
}

TEST(VellixJsonStringTest, ReadsBackEveryEscapedText) {
  for (const EscapeCase& escape : kEscapeCases) {
    if (escape.text.find('\0') != std::string::npos) continue;  // no text holds a zero byte
    EXPECT_EQ(ReadBack(escape.literal), escape.text) << escape.literal;
  }
  // Every byte value 1 to 255 alone, after ASCII, and after each lead byte of UTF-8.
  for (int first = 1; first <= 255; ++first) {
    for (const int second : {0x41, 0x80, 0xa9, 0xbf, 0xc3, 0xe2, 0xf0}) {
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      EXPECT_EQ(ReadBack(JsonString(text)), text) << first << " " << second;
    }
  }
  std::string everyByte;
  for (int byte = 1; byte <= 255; ++byte) everyByte += static_cast<char>(byte);
  EXPECT_EQ(ReadBack(JsonString(everyByte + everyByte)), everyByte + everyByte);
}

struct ReadCase {
  std::string json;
  std::optional<std::string> text;  // nullopt: refused
};

const ReadCase kReadCases[] = {
    {R"("plain")", "plain"},
    {"\"raw \xce\xbb UTF-8 and \xff bytes\"", "raw \xce\xbb UTF-8 and \xff bytes"},
    {R"("\u00e9\u00E9\/")", "\xc3\xa9\xc3\xa9/"},
    {R"("\u0000")", std::nullopt},
    {R"("\udc7f")", std::nullopt},  // a lone low surrogate that stands for no byte
    {R"("\ud83d")", std::nullopt},  // a high surrogate without its low one
    {R"("\ud83dx")", std::nullopt},
    {R"("\ud83d\u0041")", std::nullopt},
    {R"("\u12")", std::nullopt},
    {R"("\x41")", std::nullopt},
    {"\"line\nend\"", std::nullopt},
    {"\"tab\tinside\"", std::nullopt},
    {R"("unterminated)", std::nullopt},
    {R"("\)", std::nullopt},
};

TEST(VellixJsonReaderTest, ReadsStringsStrictly) {
  for (const ReadCase& read : kReadCases) {
    EXPECT_EQ(ReadBack(read.json), read.text) << read.json;
  }
}

TEST(VellixJsonReaderTest, ReadsValuesOneAfterAnother) {
  JsonReader reader(" {\"a\":[1,-2.5e3,true,false,null,{}]}\n\n[] \"x\"\n");
  const std::optional<JsonValue> object = reader.Next();
  ASSERT_TRUE(object);
  ASSERT_NE(object->Member("a"), nullptr);
  EXPECT_EQ(object->Member("a")->elements.size(), 6u);
  EXPECT_EQ(object->Member("a")->elements[1].text, "-2.5e3");
  EXPECT_EQ(object->Member("b"), nullptr);
  const std::optional<JsonValue> array = reader.Next();
  ASSERT_TRUE(array);
  EXPECT_EQ(array->kind, JsonValue::Kind::kArray);
  EXPECT_EQ(array->line, 3u);
  const std::optional<JsonValue> text = reader.Next();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "x");
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.problem(), "");
}

TEST(VellixJsonReaderTest, RefusesMalformedValues) {
  const std::string kMalformed[] = {"{", "[1,]", "{\"a\" 1}", "{1:2}", "01",         "1.",
                                    "-", "tru",  "[1 2]",     "12 3x", "{\"a\":1,}", "]"};
  for (const std::string& json : kMalformed) {
    JsonReader reader(json);
    while (reader.Next()) {
    }
    EXPECT_NE(reader.problem(), "") << json;
  }
  // Nesting beyond the limit is refused, not followed down the stack.
  const std::string nested(100000, '[');
  JsonReader deep(nested);
  EXPECT_FALSE(deep.Next());
  EXPECT_NE(deep.problem().find("nested too deeply"), std::string::npos);
}

TEST(VellixNoteArchiveTest, WritesAndReadsNotes) {
  std::string everyByte;
  for (int byte = 1; byte <= 255; ++byte) everyByte += static_cast<char>(byte);
  // The set's name and the dates are written when they are known.
  const ArchivedNote notes[] = {
      {"MYN", "Genesis 1:1-5", everyByte, "MyNotes", 1767260000, 1767270000},
      {"A\"\\", "Jude", "", ""},
      {"XYZ", "Psalms 119", "\xce\xbb\xf0\x9f\x93\x96\xff\n", "\xce\xbb", 0, 1767270000}};
  std::ostringstream lines;
  JsonWriter json(lines);
  for (const ArchivedNote& note : notes) {
    WriteArchivedNote(json, note);
    lines << '\n';
  }
  const ArchiveReading reading = ReadNoteArchive(lines.str());
  EXPECT_EQ(reading.problem, "");
  ASSERT_EQ(reading.notes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reading.notes[i], notes[i]);
  EXPECT_EQ(reading.notes[2].line, 3u);
  EXPECT_EQ(lines.str().substr(0, lines.str().find(",\"text\"")),
            R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1-5","made":"2026-01-01T09:33:20Z",)"
            R"("changed":"2026-01-01T12:20:00Z")");
  EXPECT_EQ(lines.str().find("\"made\"", lines.str().find('\n')), std::string::npos)
      << "a date that is not known is left out";

  const ArchiveReading array =
      ReadNoteArchive("[" + lines.str().substr(0, lines.str().find('\n')) + "]");
  ASSERT_EQ(array.notes.size(), 1u);
  EXPECT_EQ(array.notes[0], notes[0]);

  EXPECT_NE(ReadNoteArchive("{\"code\":\"MYN\",\"ref\":1,\"text\":\"\"}").problem, "");
  // Dates: null is not known, a date alone is its midnight; anything else is a problem.
  const ArchiveReading dated = ReadNoteArchive(
      R"({"code":"MYN","ref":"Jude","text":"","made":null,"changed":"2026-01-01"})");
  ASSERT_EQ(dated.notes.size(), 1u) << dated.problem;
  EXPECT_EQ(dated.notes[0].made, 0);
  EXPECT_EQ(dated.notes[0].changed, 1767225600);
  for (const char* bad :
       {R"("made":1767225600)", R"("made":"yesterday")", R"("changed":"2026-13-01T00:00:00Z")",
        R"("made":"2026-01-01T00:00:00")", R"("made":"2026-01-02","changed":"2026-01-01")"}) {
    const ArchiveReading refused =
        ReadNoteArchive(std::string(R"({"code":"MYN","ref":"Jude","text":"",)") + bad + "}");
    EXPECT_TRUE(refused.notes.empty()) << bad;
    EXPECT_EQ(refused.problem.rfind("line 1: the note", 0), 0u) << refused.problem;
  }
  EXPECT_NE(ReadNoteArchive("[\"not an object\"]").problem, "");
  EXPECT_EQ(ReadNoteArchive("").notes.size(), 0u);
  EXPECT_EQ(ReadNoteArchive("").problem, "");
}

TEST(VellixJsonWriterTest, SeparatesMembersAndElements) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginArray();
  json.BeginObject().Key("a").Number(1).Key("b").BeginArray().Bool(true).Bool(false).EndArray();
  json.Key("c").BeginObject().EndObject().EndObject();
  json.BeginObject().EndObject().String("x").Number(65535);
  json.BeginArray().EndArray().Null();
  json.EndArray();
  EXPECT_EQ(out.str(), R"([{"a":1,"b":[true,false],"c":{}},{},"x",65535,[],null])");
}

TEST(VellixJsonWriterTest, EscapesKeys) {
  std::ostringstream out;
  JsonWriter(out).BeginObject().Key("a\"b").String("\n").EndObject();
  EXPECT_EQ(out.str(), R"({"a\"b":"\n"})");
}

}  // namespace
}  // namespace vellix::cli
