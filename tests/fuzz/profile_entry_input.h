// The input layout of the profile targets: an entry to look up and set, then the profile's text.
#pragma once

#include <string_view>

#include "fuzz/fuzz_support.h"

namespace vellix {

// The first three lines of the input (each up to a "\n") are a section name, a key name and a
// value; the rest is the text. So a seed reads as the entry followed by the file. Names and
// values hold any byte but "\n" (a "\r" or a zero byte among them too).
struct ProfileEntryInput {
  std::string_view section, key, value, text;

  static ProfileEntryInput Read(FuzzInput input) {
    ProfileEntryInput entry;
    entry.section = input.TakeUntil('\n');
    entry.key = input.TakeUntil('\n');
    entry.value = input.TakeUntil('\n');
    entry.text = input.Rest();
    return entry;
  }
};

}  // namespace vellix
