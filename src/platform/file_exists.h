// The file-system tests of a path: whether it names anything, an empty file, a file that may be
// written; and the removal of a file.
#pragma once

#include <string_view>

namespace vellix {

// True when the path names an existing file, folder or other object (a symbolic link counts by
// what it points to). False for the empty path, a path holding a zero byte, a path too long for
// the system, or one that cannot be looked at.
bool FileExists(std::string_view path) noexcept;

// True when the path names a regular file of 0 bytes (a symbolic link counts by what it points
// to); false for anything else, as FileExists.
bool IsEmptyFile(std::string_view path) noexcept;

// Whether this process may write the file at path and make files in its folder (a database's
// journal goes there): false when the permissions of either, or a read-only file system, forbid
// it, or the path cannot be looked at.
bool FileMayBeWritten(std::string_view path) noexcept;

// Removes the file at path (not a folder); true when it was removed.
bool RemoveFile(std::string_view path) noexcept;

}  // namespace vellix
