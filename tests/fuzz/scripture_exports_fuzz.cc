// Fuzz target: the reference parser and formatter and the scripture tables, through the exported
// functions as a host calls them.
//
// The input is a reference text up to the first zero byte (all of it when there is none); after
// the zero come groups of four 16-bit numbers, low byte first: width, book, chapter and verse. The
// text goes to BOOKNUM, GET_RANGE_VALUES and GET_RANGE_ABBREV at a fixed set of widths and at each
// group's width; each group also goes to GET_BOOK, GETREFTEXT, NUMOFCHAPTERS and NUMOFVERSES.
//
// Checked for every input, besides what the sanitizers see:
// - the results agree with each other and stay in the tables' ranges;
// - GET_BOOK and GET_RANGE_ABBREV write at most `width` bytes, and nothing but one zero byte for a
//   reference that names no passage, nothing at all for a book outside 1..66;
// - what the library prints reads back, whole or with its book name shortened to fit: the
//   normalised reference names the same passage and normalises to itself, a book name names its
//   book, and a verse's text names that verse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

// Marks the bytes a call did not write; no book name or reference text holds it.
constexpr char kUnwritten = '\xAA';

// Wide enough for any normalised reference in full.
constexpr std::uint16_t kFullWidth = 255;
// Widths that take every shortening path, and widths whose low byte differs from the width.
constexpr std::uint16_t kWidths[] = {0, 1, 2, 3, 5, 8, 10, 13, 16, 20, 30, kFullWidth, 256, 300};

constexpr std::size_t kMaxGroups = 8;

struct RangeValues {
  std::uint16_t book = 0, startChapter = 0, startVerse = 0, endChapter = 0, endVerse = 0;
  bool operator==(const RangeValues&) const = default;
};

RangeValues ValuesOf(const char* ref) {
  RangeValues v;
  const std::uint16_t result =
      GET_RANGE_VALUES(ref, &v.book, &v.startChapter, &v.startVerse, &v.endChapter, &v.endVerse);
  VX_FUZZ_CHECK(result == v.endVerse);
  return v;
}

// Whether none of the bytes was written. A comparison with a block of markers rather than a loop,
// which the fuzzer's coverage would slow down by the byte.
bool IsUnwritten(const char* bytes, std::size_t size) {
  static const std::vector<char> markers(std::size_t{65536}, kUnwritten);
  return std::memcmp(bytes, markers.data(), size) == 0;
}

// What a call wrote into a buffer of width + 1 bytes filled with kUnwritten: the bytes before the
// first unwritten one. The byte after the width is never written.
std::string Written(const std::vector<char>& buffer) {
  VX_FUZZ_CHECK(buffer.back() == kUnwritten);
  return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), kUnwritten));
}

// A reference that names no passage stores one zero byte, also at width 0: the caller's buffer
// holds more than `width` bytes.
std::string RangeAbbrev(std::uint16_t width, const char* ref) {
  std::vector<char> buffer(static_cast<std::size_t>(width) + 1, kUnwritten);
  GET_RANGE_ABBREV(buffer.data(), width, ref);
  if (buffer[0] == '\0') {
    VX_FUZZ_CHECK(IsUnwritten(buffer.data() + 1, buffer.size() - 1));
    return std::string(1, '\0');
  }
  return Written(buffer);
}

std::string BookName(std::uint16_t width, std::uint16_t book) {
  std::vector<char> buffer(static_cast<std::size_t>(width) + 1, kUnwritten);
  GET_BOOK(buffer.data(), width, book);
  return Written(buffer);
}

bool IsReferenceText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

void CheckReference(const char* ref, const std::vector<std::uint16_t>& extraWidths) {
  const std::uint16_t book = BOOKNUM(ref);
  const RangeValues values = ValuesOf(ref);
  VX_FUZZ_CHECK(book <= 66);
  VX_FUZZ_CHECK(values.book == book);
  VX_FUZZ_CHECK(GET_RANGE_VALUES(ref, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                values.endVerse);
  if (book == 0) {
    VX_FUZZ_CHECK(values == RangeValues{});
  } else {
    VX_FUZZ_CHECK(values.startChapter >= 1 && values.startChapter <= NUMOFCHAPTERS(book));
    VX_FUZZ_CHECK(values.startVerse >= 1 &&
                  values.startVerse <= NUMOFVERSES(book, values.startChapter));
    VX_FUZZ_CHECK(values.endChapter >= 1 && values.endVerse >= 1);
  }

  const std::string full = RangeAbbrev(kFullWidth, ref);
  if (book == 0) {
    VX_FUZZ_CHECK(full == std::string(1, '\0'));
  } else {
    VX_FUZZ_CHECK(!full.empty() && full.size() < kFullWidth && IsReferenceText(full));
    VX_FUZZ_CHECK(BOOKNUM(full.c_str()) == book);
    VX_FUZZ_CHECK(ValuesOf(full.c_str()) == values);
    VX_FUZZ_CHECK(RangeAbbrev(kFullWidth, full.c_str()) == full);
  }

  std::vector<std::uint16_t> widths(std::begin(kWidths), std::end(kWidths));
  widths.insert(widths.end(), extraWidths.begin(), extraWidths.end());
  for (const std::uint16_t width : widths) {
    const std::string text = RangeAbbrev(width, ref);
    if (book == 0) {
      VX_FUZZ_CHECK(text == std::string(1, '\0'));
      continue;
    }
    VX_FUZZ_CHECK(text.size() <= width && IsReferenceText(text));
    // A text shorter than the width was written whole, shortened book name and all.
    if (text.size() < width) VX_FUZZ_CHECK(ValuesOf(text.c_str()) == values);
    // The text is fitted to the width's low byte and copied up to the whole width.
    const std::uint16_t lowWidth = width & 0xFF;
    if (lowWidth != width) {
      const std::string fitted = RangeAbbrev(lowWidth, ref);
      VX_FUZZ_CHECK(text.compare(0, fitted.size(), fitted) == 0);
    }
  }
}

void CheckNumbers(std::uint16_t width, std::uint16_t book, std::uint16_t chapter,
                  std::uint16_t verse) {
  const std::uint8_t lowBook = book & 0xFF, lowChapter = chapter & 0xFF, lowVerse = verse & 0xFF;
  const std::uint16_t chapters = NUMOFCHAPTERS(book);
  const std::uint16_t verses = NUMOFVERSES(book, chapter);
  VX_FUZZ_CHECK(chapters == NUMOFCHAPTERS(lowBook) && chapters <= 150);
  VX_FUZZ_CHECK((chapters != 0) == (lowBook >= 1 && lowBook <= 66));
  VX_FUZZ_CHECK(verses == NUMOFVERSES(lowBook, lowChapter) && verses <= 176);
  VX_FUZZ_CHECK((verses != 0) == (lowChapter >= 1 && lowChapter <= chapters));

  const std::string name = BookName(width, book);
  VX_FUZZ_CHECK(name.size() <= width && IsReferenceText(name));
  if (chapters == 0) VX_FUZZ_CHECK(name.empty());
  // A name shorter than the width was written whole.
  if (chapters != 0 && name.size() < width) VX_FUZZ_CHECK(BOOKNUM(name.c_str()) == lowBook);

  const VerseRefRecord rec{book, chapter, verse};
  const char* text = GETREFTEXT(&rec);
  VX_FUZZ_CHECK(text != nullptr);
  const std::size_t length = std::strlen(text);
  const bool exists = lowVerse >= 1 && lowVerse <= verses;
  VX_FUZZ_CHECK(length <= 20 && (length != 0) == exists && IsReferenceText(text));
  // A text shorter than the 20 characters the buffer keeps is the whole reference.
  if (exists && length < 20) {
    const std::string copy(text);
    VX_FUZZ_CHECK((ValuesOf(copy.c_str()) ==
                   RangeValues{lowBook, lowChapter, lowVerse, lowChapter, lowVerse}));
  }
}

}  // namespace
}  // namespace vellix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix;
  FuzzInput input(data, size);
  const std::string ref(input.TakeUntil('\0'));
  std::vector<std::uint16_t> groups;
  while (!input.empty() && groups.size() < 4 * kMaxGroups) groups.push_back(input.TakeUint16());
  groups.resize((groups.size() + 3) / 4 * 4, 0);

  std::vector<std::uint16_t> extraWidths;
  for (std::size_t i = 0; i < groups.size(); i += 4) extraWidths.push_back(groups[i]);
  CheckReference(ref.c_str(), extraWidths);
  for (std::size_t i = 0; i < groups.size(); i += 4) {
    CheckNumbers(groups[i], groups[i + 1], groups[i + 2], groups[i + 3]);
  }
  VX_FUZZ_CHECK(*GETREFTEXT(nullptr) == '\0');
  return 0;
}
