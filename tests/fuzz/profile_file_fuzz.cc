// Fuzz target: reading and writing a profile file (platform/profile_file.h) in a scratch folder.
//
// The input is a ProfileEntryInput: a section name, a key name and a value, a line each, then the
// file's text (an empty text: no file at all). The value is also the default of the reads.
//
// Checked for every input, besides what the sanitizers see:
// - ReadProfileString copies into buffers of several sizes what FindProfileValue finds in the
//   text (or the default), cut to size - 1 characters, with a zero after it, and returns the count;
// - WriteProfileString succeeds exactly for an entry CheckProfileEntry accepts; the file then
//   holds what WithProfileValue makes of the text, and a refused write leaves it as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/profile_entry_input.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"

namespace vellix {
namespace {

const std::string& ProfilePath() {
  static const std::string path = FuzzScratchFolder::Path("vellix.ini");
  return path;
}

// The file's bytes; nullopt when there is no file.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, std::string_view text) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (text.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  VX_FUZZ_CHECK(out.good());
}

constexpr std::size_t kBufferSizes[] = {1, 2, 7, 64, 4096};

void CheckRead(const std::string& path, std::string_view text, std::string_view section,
               std::string_view key, std::string_view defaultValue) {
  const std::optional<std::string_view> found = FindProfileValue(text, section, key);
  const std::string_view expected = found ? *found : defaultValue;
  for (const std::size_t size : kBufferSizes) {
    // Exactly `size` bytes, so a write past them is seen by AddressSanitizer.
    const auto buffer = std::make_unique<char[]>(size);
    std::fill(buffer.get(), buffer.get() + size, '\xAA');
    const std::size_t count =
        ReadProfileString(path, section, key, defaultValue, buffer.get(), size);
    VX_FUZZ_CHECK(count == std::min(expected.size(), size - 1));
    VX_FUZZ_CHECK(std::string_view(buffer.get(), count) == expected.substr(0, count));
    VX_FUZZ_CHECK(buffer[count] == '\0');
  }
}

}  // namespace
}  // namespace vellix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellix;
  const auto [section, key, value, text] = ProfileEntryInput::Read(FuzzInput(data, size));
  const std::string& path = ProfilePath();

  PutFile(path, text);
  CheckRead(path, text, section, key, value);

  const bool accepted = CheckProfileEntry(section, key, value).ok();
  const Status written = WriteProfileString(path, section, key, value);
  VX_FUZZ_CHECK(written.ok() == accepted);
  const std::optional<std::string> after = FileText(path);
  if (accepted) {
    VX_FUZZ_CHECK(after.has_value() && *after == WithProfileValue(text, section, key, value));
  } else if (text.empty()) {
    VX_FUZZ_CHECK(!after.has_value());
  } else {
    VX_FUZZ_CHECK(after.has_value() && *after == text);
  }
  return 0;
}
