// Making a new note file where nothing exists yet.
#pragma once

#include <string>

#include "common/status.h"
#include "indexlib/file_format.h"

namespace vellix {

// Creates the file at path exclusively and writes the note file's identity and tables into it in
// one transaction, with first (when not null) as its one note record. Fails when anything exists
// at the path (a file, a folder, a symbolic link even to nothing: code EEXIST) and then touches
// nothing. When that transaction fails, the file it made is removed again. A crash before its
// commit leaves a file that holds nothing (empty, or pages without a database header when the last
// write was torn; perhaps the journal of an empty database beside it), which open refuses and
// create refuses as existing, so nothing is ever written over it.
Status CreateNoteFile(const std::string& path, int busyTimeoutMillis, const FirstNoteRecord* first);

}  // namespace vellix
