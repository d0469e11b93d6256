// The writing calls of the note history: a version saved again, history forgotten.
#pragma once

#include <cstdint>
#include <string_view>

#include "notes/note_records.h"

namespace vellix {

// VxRestoreNote (vellixdb.h): the text of history entry version saved as the note the request
// names when the note is still expected, in one write transaction.
VxNoteChange RestoreNote(std::string_view request, std::int64_t version,
                         const ExpectedNote& expected);

// VxForgetHistory: the entries forgotten in the open files of code (every file for an empty
// code), or -1 when a file failed (reported).
std::int64_t ForgetHistory(std::string_view code, std::int64_t before, std::uint32_t keep);

}  // namespace vellix
