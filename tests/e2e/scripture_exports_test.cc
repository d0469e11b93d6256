// The scripture exports as a host calls them: through the public header and the shared library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace {

// GET_BOOK and GET_RANGE_ABBREV write no terminating zero, so the buffer is filled with a marker
// first: what the call wrote ends where the marker starts.
std::string Written(const std::vector<char>& buffer) {
  std::string written;
  for (char c : buffer) {
    if (c == '#') break;
    written += c;
  }
  return written;
}

std::string GetBook(uint16_t width, uint16_t book) {
  std::vector<char> buffer(static_cast<std::size_t>(width) + 64, '#');
  GET_BOOK(buffer.data(), width, book);
  return Written(buffer);
}

std::string RangeAbbrev(uint16_t width, const char* ref) {
  std::vector<char> buffer(static_cast<std::size_t>(width) + 64, '#');
  GET_RANGE_ABBREV(buffer.data(), width, ref);
  return Written(buffer);
}

struct RangeValues {
  uint16_t book, startChapter, startVerse, endChapter, endVerse, result;
  bool operator==(const RangeValues&) const = default;
};

RangeValues Values(const char* ref) {
  RangeValues v{0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0};
  v.result =
      GET_RANGE_VALUES(ref, &v.book, &v.startChapter, &v.startVerse, &v.endChapter, &v.endVerse);
  return v;
}

TEST(ScriptureExportsTest, ChapterAndVerseCounts) {
  EXPECT_EQ(NUMOFCHAPTERS(19), 150);
  EXPECT_EQ(NUMOFCHAPTERS(0), 0);
  EXPECT_EQ(NUMOFCHAPTERS(67), 0);
  EXPECT_EQ(NUMOFCHAPTERS(257), 50);  // the low 8 bits name Genesis
  EXPECT_EQ(NUMOFCHAPTERS(65535), 0);
  EXPECT_EQ(NUMOFVERSES(19, 119), 176);
  EXPECT_EQ(NUMOFVERSES(39, 4), 7);
  EXPECT_EQ(NUMOFVERSES(1, 0), 0);
  EXPECT_EQ(NUMOFVERSES(1, 51), 0);
  EXPECT_EQ(NUMOFVERSES(0, 1), 0);
  EXPECT_EQ(NUMOFVERSES(257, 257), 31);
}

TEST(ScriptureExportsTest, GetBookWritesTheNameWithoutATerminator) {
  EXPECT_EQ(GetBook(3, 1), "Gen");
  EXPECT_EQ(GetBook(20, 66), "Revelation");
  EXPECT_EQ(GetBook(1, 1), "G");  // "Ge" is chosen and cut to the width
  EXPECT_EQ(GetBook(0, 1), "");
  EXPECT_EQ(GetBook(10, 0), "");
  EXPECT_EQ(GetBook(10, 67), "");
  EXPECT_EQ(GetBook(256, 1), "Ge");  // chosen for the width's low byte 0, copied up to 256
  EXPECT_EQ(GetBook(65535, 22), "Song of Solomon");
  EXPECT_EQ(GetBook(20, 257), "Genesis");
  GET_BOOK(nullptr, 20, 1);  // no buffer: nothing written
}

TEST(ScriptureExportsTest, GetRangeAbbrev) {
  EXPECT_EQ(RangeAbbrev(40, "Gen 1:1-5"), "Genesis 1:1-5");
  EXPECT_EQ(RangeAbbrev(10, "Gen 1:1-5"), "Gen 1:1-5");
  EXPECT_EQ(RangeAbbrev(6, "Gen"), "Gen");
  EXPECT_EQ(RangeAbbrev(2, "Gen"), "Ge");
  EXPECT_EQ(RangeAbbrev(1, "Gen"), "G");
  EXPECT_EQ(RangeAbbrev(0, "Gen 1:1"), "");              // width 0 writes nothing
  EXPECT_EQ(RangeAbbrev(256, "Gen 1:1-5"), "Ge 1:1-5");  // fitted to 0, copied up to 256
  EXPECT_EQ(RangeAbbrev(65535, "Gen 50:1-Exod 1:5"), "Genesis 50:1 - Exodus 1:5");
  EXPECT_EQ(RangeAbbrev(512, "Gen 50:1-Exod 1:5"), "Ge 50:1 - Exodus 1:5");
  EXPECT_EQ(RangeAbbrev(255, "Ps 119"), "Psalms 119");
}

TEST(ScriptureExportsTest, GetRangeAbbrevOfNoPassageStoresOneZero) {
  for (uint16_t width : {0, 5, 65535}) {
    for (const char* ref : {"Gen 1-3", "", static_cast<const char*>(nullptr)}) {
      std::vector<char> buffer(8, '#');
      GET_RANGE_ABBREV(buffer.data(), width, ref);
      EXPECT_EQ(buffer[0], '\0');
      EXPECT_EQ(buffer[1], '#');
    }
  }
}

TEST(ScriptureExportsTest, GetRefText) {
  struct Case {
    VerseRefRecord rec;
    const char* text;
  };
  const Case cases[] = {
      {{1, 1, 1}, "Genesis 1:1"},
      {{1, 1, 32}, ""},
      {{0, 1, 1}, ""},
      {{67, 1, 1}, ""},
      {{257, 1, 1}, "Genesis 1:1"},
      {{52, 5, 28}, "1 Thessalonians 5:28"},
      {{19, 119, 176}, "Psalms 119:176"},
      {{66, 22, 21}, "Revelation 22:21"},
  };
  for (const Case& c : cases) EXPECT_STREQ(GETREFTEXT(&c.rec), c.text);
  EXPECT_STREQ(GETREFTEXT(nullptr), "");
  // The text lives in one buffer that the next call overwrites.
  const VerseRefRecord first{1, 1, 1};
  const VerseRefRecord second{66, 22, 21};
  const char* text = GETREFTEXT(&first);
  EXPECT_EQ(GETREFTEXT(&second), text);
  EXPECT_STREQ(text, "Revelation 22:21");
}

TEST(ScriptureExportsTest, BookNumAndRangeValues) {
  EXPECT_EQ(BOOKNUM("Gen 1:1"), 1);
  EXPECT_EQ(BOOKNUM("Rev"), 66);
  EXPECT_EQ(BOOKNUM("Jude 3-5"), 65);
  EXPECT_EQ(BOOKNUM("Gen 1-3"), 0);
  EXPECT_EQ(BOOKNUM(nullptr), 0);
  EXPECT_EQ(Values("Gen 1:1-2:3"), (RangeValues{1, 1, 1, 2, 3, 3}));
  EXPECT_EQ(Values("Gen 2"), (RangeValues{1, 2, 1, 2, 25, 25}));
  EXPECT_EQ(Values("Gen 50:1-Exod 1:5"), (RangeValues{1, 50, 1, 1, 5, 5}));
  EXPECT_EQ(Values("Jude 3"), (RangeValues{65, 1, 3, 1, 3, 3}));
  EXPECT_EQ(Values("Ps 119"), (RangeValues{19, 119, 1, 119, 176, 176}));
  EXPECT_EQ(Values(""), (RangeValues{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Values(nullptr), (RangeValues{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(GET_RANGE_VALUES("Gen 1:1-5", nullptr, nullptr, nullptr, nullptr, nullptr), 5);
}

// Texts a careless or hostile host may pass: each gets the ordinary answer and nothing is read or
// written out of bounds (the sanitizer build checks the latter).
TEST(ScriptureExportsTest, HostileTexts) {
  std::vector<std::string> texts = {
      std::string(64 * 1024, ' '),
      std::string(64 * 1024, '-'),
      std::string(64 * 1024, ','),
      std::string(64 * 1024, ':'),
      "Gen 1:1-" + std::string(64 * 1024, '9'),
      std::string(64 * 1024, 'a') + " 1:1",
      "Gen " + std::string(64 * 1024, '1') + ":1",
  };
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
  texts.push_back(everyByte);
  texts.push_back(everyByte + " 1:1-" + everyByte);
  for (const std::string& text : texts) {
    for (uint16_t width : {0, 1, 20, 255, 65535}) RangeAbbrev(width, text.c_str());
    BOOKNUM(text.c_str());
    Values(text.c_str());
  }
  // Blanks alone name the whole of Genesis; the rest name no passage.
  EXPECT_EQ(Values(texts[0].c_str()), (RangeValues{1, 1, 1, 50, 26, 26}));
  EXPECT_EQ(Values(texts[4].c_str()).book, 0);
  EXPECT_EQ(BOOKNUM(everyByte.c_str()), 0);
}

TEST(ScriptureExportsTest, ExitProcedureReturnsOne) { EXPECT_EQ(WEP(0), 1); }

}  // namespace
