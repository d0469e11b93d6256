// Calls a host makes that take a few steps, shared by the reliability tests.
#pragma once

#include <string>

#include "support/note_set_folder.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// SAVESUMMARYINFO as a host calls it: the text in a block of the host's, freed after the call.
inline void SaveSummary(const std::string& name, const std::string& text) {
  const VxHandle block = MakeTextBlock(text);
  SAVESUMMARYINFO(name.c_str(), block);
  VxGlobalFree(block);
}

}  // namespace vellix
