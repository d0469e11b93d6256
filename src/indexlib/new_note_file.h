// Making a new, empty note file where nothing exists yet.
#pragma once

#include <string>

#include "common/status.h"

namespace vellix {

// Creates the file at path exclusively and writes the note file's identity and empty tables into
// it in one transaction. Fails when anything exists at the path (a file, a folder, a symbolic link
// even to nothing: code EEXIST) and then touches nothing. When writing the schema fails, the file
// it made is removed again. A crash before the schema's commit leaves an empty file, which open
// refuses as empty and create as existing, so nothing is ever written over it.
Status CreateEmptyNoteFile(const std::string& path, int busyTimeoutMillis);

}  // namespace vellix
