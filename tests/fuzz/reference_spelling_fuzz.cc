// Fuzz target: how vellix reads a reference a user typed, rewriting common spellings into the
// library's grammar (cli/passages/reference_spelling.h).
//
// The input is the reference text, all of its bytes (a zero byte included).
//
// Checked for every input, besides what the sanitizers see:
// - a reading gives passages or a problem, never both nor neither;
// - every passage names a passage for the library, and reads back as itself, unchanged and not
//   rewritten, so what vellix hands the library is in its grammar;
// - a text read without a rewrite names, for the library, the passage vellix read;
// - the texts of a refusal and a rewrite are made without fault, and IsChapterAndVerseAlone
//   answers for any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "vellixdb/vellixdb.h"

namespace {

struct Values {
  std::uint16_t book = 0, chapter = 0, verse = 0, endChapter = 0, endVerse = 0;
  bool operator==(const Values&) const = default;
};

Values ValuesOf(const std::string& text) {
  Values values;
  GET_RANGE_VALUES(text.c_str(), &values.book, &values.chapter, &values.verse, &values.endChapter,
                   &values.endVerse);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix::cli;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ReferenceReading reading = ReadReference(text);
  VX_FUZZ_CHECK(reading.passages.empty() != reading.problem.empty());
  if (!reading.problem.empty()) {
    VX_FUZZ_CHECK(!ReferenceProblemText(text, reading).empty());
  } else {
    VX_FUZZ_CHECK(!RewrittenText(text, reading).empty());
  }
  for (const std::string& passage : reading.passages) {
    VX_FUZZ_CHECK(!RangeAbbreviation(passage, kFullWidth).empty());
    const ReferenceReading again = ReadReference(passage);
    VX_FUZZ_CHECK(again.problem.empty());
    VX_FUZZ_CHECK(again.passages.size() == 1 && again.passages.front() == passage);
    VX_FUZZ_CHECK(!again.rewritten);
  }
  if (!reading.rewritten && reading.passages.size() == 1 &&
      text.find('\0') == std::string_view::npos) {
    VX_FUZZ_CHECK(ValuesOf(std::string(text)) == ValuesOf(reading.passages.front()));
  }
  IsChapterAndVerseAlone(text);
  return 0;
}
