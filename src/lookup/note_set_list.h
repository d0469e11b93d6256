// The body of VxNoteSets: the open note sets and the listed ones that are not open, with their
// names, codes, files, states and, when asked, their counts of notes.
#pragma once

#include <cstdint>

#include "vellixdb/vellixdb.h"

namespace vellix {

// VxNoteSets (see the header).
VxHandle NoteSetList(std::uint32_t options);

}  // namespace vellix
