// Fuzz target: reading the note-file code and the summary flag from a summary record's text, and
// the default summary CREATNOTEFILE builds (notes/summary_text.h).
//
// The whole input is the summary text, any bytes; it is also taken as an upper-cased file name
// for the default summary.
//
// Checked for every input, besides what the sanitizers see:
// - the code is the text between the first and the second "~" when that holds at most 4
//   characters, and empty otherwise (a longer field is refused, never cut); without a second "~"
//   it is empty;
// - the flag is what the two numbers give, read as the rules state them: the first between the
//   text's first "<" and the next "<", the second between the first two ">" after that; without a
//   second "<" the flag is 0, without the two ">" it is the first number, else 1 when either is
//   not 0 (a second reading of those rules, written apart from the library's);
// - the default summary of the name reads back with the code it was built with and flag 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "notefile/note_file_code.h"
#include "notefile/summary_text.h"

namespace vellix {
namespace {

// A number as the summary holds it: blanks (space, tab to carriage return), a sign, digits; the
// low 16 bits of the value.
std::uint16_t NumberOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint16_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
  }
  return negative ? static_cast<std::uint16_t>(-value) : value;
}

std::uint16_t ExpectedFlag(std::string_view text) {
  std::size_t positions[4];
  const char marks[4] = {'<', '<', '>', '>'};
  std::size_t from = 0;
  for (int m = 0; m < 4; ++m) {
    positions[m] = text.find(marks[m], from);
    if (positions[m] == std::string_view::npos) {
      if (m < 2) return 0;
      return NumberOf(text.substr(positions[0] + 1, positions[1] - positions[0] - 1));
    }
    from = positions[m] + 1;
  }
  const std::uint16_t first =
      NumberOf(text.substr(positions[0] + 1, positions[1] - positions[0] - 1));
  const std::uint16_t second =
      NumberOf(text.substr(positions[2] + 1, positions[3] - positions[2] - 1));
  return first != 0 || second != 0 ? 1 : 0;
}

std::string_view ExpectedCode(std::string_view text, bool& refused) {
  refused = false;
  const std::size_t first = text.find('~');
  const std::size_t second = first == std::string_view::npos ? first : text.find('~', first + 1);
  if (second == std::string_view::npos) return {};
  const std::string_view field = text.substr(first + 1, second - first - 1);
  refused = field.size() > NoteFileCode::kMaxLength;
  return refused ? std::string_view() : field;
}

}  // namespace
}  // namespace vellix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  NoteFileCode code;
  const Status read = SetCodeOfText(text, code);
  bool refused = false;
  const std::string_view expected = ExpectedCode(text, refused);
  VX_FUZZ_CHECK(read.ok() != refused);
  // A code field may hold a zero byte, which ends the code as the field keeps it.
  VX_FUZZ_CHECK(code.View() == expected.substr(0, expected.find('\0')));
  VX_FUZZ_CHECK(SummaryFlagOfText(text) == ExpectedFlag(text));

  const std::string summary = DefaultSummaryText(text);
  std::string built(text.substr(0, 3));
  built.resize(3, '_');
  for (char& c : built) {
    if (c == '~' || c == '<' || c == '>') c = '_';
  }
  VX_FUZZ_CHECK(summary == "^^~" + built + "~@@<0<>0>");
  NoteFileCode readBack;
  VX_FUZZ_CHECK(SetCodeOfText(summary, readBack).ok());
  VX_FUZZ_CHECK(readBack.View() == std::string_view(built).substr(0, built.find('\0')));
  VX_FUZZ_CHECK(SummaryFlagOfText(summary) == 0);
  return 0;
}
