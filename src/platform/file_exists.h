// The file-system test whether a path names anything.
#pragma once

#include <string_view>

namespace vellix {

// True when the path names an existing file, folder or other object (a symbolic link counts by
// what it points to). False for the empty path, a path holding a zero byte, a path too long for
// the system, or one that cannot be looked at.
bool FileExists(std::string_view path) noexcept;

}  // namespace vellix
