// The result blocks of the history calls: the versions of one note, the deleted notes of the open
// sets.
#pragma once

#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// VxNoteVersions and VxDeletedNotes (vellixdb.h): a new result block, or 0 on a failure
// (reported).
VxHandle NoteVersionsBlock(std::string_view request);
VxHandle DeletedNotesBlock(std::string_view code);

}  // namespace vellix
