// The body of INITDATABASE: the configuration is read and its list of note files checked against
// the notes folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// Keeps the configuration path and the host window, reads the notes folder, then walks the names
// of "NotesToView": a name whose file (or folder) exists stays and is counted, a missing one is
// removed with one comma beside it, and the list is written back through the profile service,
// which keeps every other line of the file. Returns the number of names that stayed.
//
// 0, with nothing written: the list is empty or missing; the configuration path is longer than 128
// characters, names no file, or the notes folder is unusable (each reported, caption "Error"). A
// name that could reach outside the notes folder is reported, never looked at, kept in the list and
// not counted. A failed write of the list is reported. Files still open from an earlier OPENFILES
// are closed (the host receives MSG_RELEASE_FILE for each), so no file opens from a list that is
// gone.
std::uint16_t InitDatabase(std::string_view configPath, VxWindow host);

}  // namespace vellix
