// What every fuzz target shares: a check that stops the run with a message, and the splitting of
// one input into the fields a target needs.
//
// A fuzz target defines LLVMFuzzerTestOneInput (and, when it needs one-time setup such as a
// fixture file, LLVMFuzzerInitialize). libFuzzer calls it in the fuzz build; replay_main.cc calls
// it once for every file of the target's corpus in every other build.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Stops the run when a property does not hold. abort() makes libFuzzer keep the input as a crash;
// in a replay the test fails.
#define VX_FUZZ_CHECK(condition)                                                 \
  do {                                                                           \
    if (!(condition)) ::vellix::FuzzCheckFailed(#condition, __FILE__, __LINE__); \
  } while (false)

namespace vellix {

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

// A fuzz input read from the front, field by field. Every Take gives what is there, never more:
// past the end of the input a field is empty (or 0).
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest(reinterpret_cast<const char*>(data), size) {}

  // The bytes up to the first `separator` (all the rest when there is none); the separator is
  // consumed.
  std::string_view TakeUntil(char separator) {
    const std::size_t end = rest.find(separator);
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
  }

  // A 16-bit number from the next two bytes, low byte first; a missing byte reads as 0.
  std::uint16_t TakeUint16() {
    std::uint16_t value = 0;
    for (int shift = 0; shift < 16 && !rest.empty(); shift += 8) {
      value = static_cast<std::uint16_t>(value | static_cast<std::uint8_t>(rest.front()) << shift);
      rest.remove_prefix(1);
    }
    return value;
  }

  std::string_view Rest() const { return rest; }
  bool empty() const { return rest.empty(); }

 private:
  std::string_view rest;
};

// A folder of the run's own, for targets that work on files: made at the first call of Path and
// removed with everything in it when the process exits normally (a crash leaves it behind, with
// the files that led to the crash). Under $TMPDIR, /tmp without it.
class FuzzScratchFolder {
 public:
  static std::string Path(std::string_view name) {
    static const FuzzScratchFolder scratch;
    return scratch.folder + "/" + std::string(name);
  }

 private:
  FuzzScratchFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "vellix-fuzz-XXXXXX";
    VX_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
  }
  ~FuzzScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
};

}  // namespace vellix
