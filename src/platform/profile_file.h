// Private profile files: the named values of a configuration file, read into a caller's buffer
// and written back without disturbing the rest of the file. How the file's lines are read is set
// out in profile_text.h.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vellix {

// Copies the value of key in section of the file at path, or defaultValue when the file, the
// section or the key is missing or the file cannot be read, into buffer: at most size - 1
// characters and a terminating zero. Returns the number of characters copied, so a count of
// size - 1 tells the caller the buffer may have been too small. Nothing is written and 0 returned
// when buffer is NULL or size is 0. The default is copied as given, blanks included.
std::size_t ReadProfileString(std::string_view path, std::string_view section, std::string_view key,
                              std::string_view defaultValue, char* buffer,
                              std::size_t size) noexcept;

// The whole value of key in section of the file at path, read once; nullopt when the path is
// unusable or the file, the section or the key is missing or the file cannot be read. Throws
// std::bad_alloc when memory runs out for the file's text.
std::optional<std::string> ReadProfileValue(std::string_view path, std::string_view section,
                                            std::string_view key);

// Sets key in section of the file at path to value, creating the file, the section or the key when
// missing and keeping every other line byte for byte (profile_text.h, WithProfileValue). The file
// is replaced atomically (whole_file.h), so a failed or interrupted write leaves the old file as it
// was, and the file is read and written under the configuration's lock (UpdateProfileString).
// The value is written without the blanks around it, which a read drops anyway. Fails, touching
// nothing, for an entry CheckProfileEntry refuses (EINVAL), an empty path or one holding a zero
// byte, a file that exists but cannot be read (writing it would lose its other lines), a file that
// may not be written (read-only, EACCES or EROFS), a lock that cannot be had (a lock file that
// cannot be opened, another writer holding it too long: UpdateFileUnderLock), or a failed
// replacement; the Status carries the errno and a message naming the file that failed (the file,
// the new file beside it, or its lock file). A write that would not change the text succeeds
// without rewriting the file.
Status WriteProfileString(std::string_view path, std::string_view section, std::string_view key,
                          std::string_view value) noexcept;

// Sets key in section to the value changed gives for its current value (empty when the file, the
// section or the key is missing), or leaves the file as it is when changed gives nullopt. The file
// is read and written under the lock of UpdateFileUnderLock (locked_file_update.h), so the value
// changed sees is the one as it stands when the file is written, and a change another writer of
// ours made in between is never lost; changed may run twice and must give its result from the
// value alone. Otherwise as WriteProfileString, which is this with a changed that gives value.
Status UpdateProfileString(
    std::string_view path, std::string_view section, std::string_view key,
    const std::function<std::optional<std::string>(std::string_view current)>& changed) noexcept;

// UpdateProfileString for work running under RunUnderFileLock(path) (locked_file_update.h), which
// holds the configuration's lock: changed runs once, on the value as it stands.
Status UpdateLockedProfileString(
    std::string_view path, std::string_view section, std::string_view key,
    const std::function<std::optional<std::string>(std::string_view current)>& changed) noexcept;

}  // namespace vellix
