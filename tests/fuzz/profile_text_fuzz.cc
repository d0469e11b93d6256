// Fuzz target: finding and setting profile values in an arbitrary text (platform/profile_text.h).
//
// The input is a ProfileEntryInput: a section name, a key name and a value, a line each, then the
// profile's text.
//
// Checked for every input, besides what the sanitizers see:
// - a value found is a part of the text that holds no line end and no blanks at either end;
// - for an entry CheckProfileEntry accepts, after WithProfileValue the entry reads back as the
//   value without its surrounding blanks, and every line of the text but the key's own line is
//   kept, in order, with its line end (a last line without one may gain one);
// - writing a value the reader gives back unchanged changes nothing a second time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/profile_entry_input.h"
#include "platform/profile_text.h"

namespace vellix {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A line of a text: its content and its line end ("\n", "\r\n", or empty for a last line without
// one). A "\r" that no "\n" follows belongs to the content.
struct TextLine {
  std::string_view content, end;
};

std::vector<TextLine> LinesOf(std::string_view text) {
  std::vector<TextLine> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::size_t contentSize = newline == std::string_view::npos ? text.size() : newline;
    const std::size_t lineSize = newline == std::string_view::npos ? text.size() : newline + 1;
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
      --contentSize;
    }
    lines.push_back(
        {text.substr(0, contentSize), text.substr(contentSize, lineSize - contentSize)});
    text.remove_prefix(lineSize);
  }
  return lines;
}

// Whether a line of the old text is kept as the line of the new one. A last line without a line
// end may gain one; when it ends with a "\r", that "\r" and the "\n" added after it read as one
// "\r\n", though the bytes are kept.
bool Kept(const TextLine& before, const TextLine& after) {
  if (before.content == after.content) return before.end == after.end || before.end.empty();
  return before.end.empty() && before.content.ends_with('\r') && after.end == "\r\n" &&
         before.content.substr(0, before.content.size() - 1) == after.content;
}

// Every line of `before` is kept in `after` except at most `changed` lines, all of them in one
// place: a common head and tail of lines leave at most that many lines of `before` between them.
bool KeepsLinesExcept(std::string_view before, std::string_view after, std::size_t changed) {
  const std::vector<TextLine> old = LinesOf(before), now = LinesOf(after);
  std::size_t head = 0;
  while (head < old.size() && head < now.size() && Kept(old[head], now[head])) ++head;
  std::size_t tail = 0;
  while (tail < old.size() - head && tail < now.size() - head &&
         Kept(old[old.size() - 1 - tail], now[now.size() - 1 - tail])) {
    ++tail;
  }
  return old.size() - head - tail <= changed;
}

void CheckFound(std::string_view text, std::string_view section, std::string_view key) {
  const std::optional<std::string_view> value = FindProfileValue(text, section, key);
  if (!value || value->empty()) return;
  VX_FUZZ_CHECK(value->data() >= text.data() &&
                value->data() + value->size() <= text.data() + text.size());
  VX_FUZZ_CHECK(Trimmed(*value) == *value);
  VX_FUZZ_CHECK(value->find('\n') == std::string_view::npos);
}

}  // namespace
}  // namespace vellix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix;
  const auto [section, key, value, text] = ProfileEntryInput::Read(FuzzInput(data, size));

  CheckFound(text, section, key);
  if (!CheckProfileEntry(section, key, value).ok()) return 0;

  const bool existed = FindProfileValue(text, section, key).has_value();
  const std::string written = WithProfileValue(text, section, key, value);
  const std::optional<std::string_view> readBack = FindProfileValue(written, section, key);
  VX_FUZZ_CHECK(readBack.has_value() && *readBack == Trimmed(value));
  VX_FUZZ_CHECK(KeepsLinesExcept(text, written, existed ? 1 : 0));
  CheckFound(written, section, key);

  // Writing the same value again changes nothing, whatever blanks surround it.
  VX_FUZZ_CHECK(WithProfileValue(written, section, key, value) == written);
  return 0;
}
