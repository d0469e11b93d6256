// Profile reads and writes: the file's text read whole, looked up or edited in memory, and written
// back through an atomic replacement.
#include "platform/profile_file.h"

#include <cerrno>
#include <string>

#include "common/out_of_memory.h"
#include "platform/profile_text.h"
#include "platform/whole_file.h"

namespace vellix {
namespace {

bool IsUsablePath(std::string_view path) {
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

// An empty text may have no storage at all (a value of blanks only): copy() then touches nothing.
std::size_t CopyTerminated(std::string_view text, char* buffer, std::size_t size) {
  const std::size_t count = text.copy(buffer, size - 1);
  buffer[count] = '\0';
  return count;
}

}  // namespace

std::size_t ReadProfileString(std::string_view path, std::string_view section, std::string_view key,
                              std::string_view defaultValue, char* buffer,
                              std::size_t size) noexcept {
  if (buffer == nullptr || size == 0) return 0;
  if (!IsUsablePath(path)) return CopyTerminated(defaultValue, buffer, size);
  return CatchOutOfMemory(
      [&] {
        std::string text;
        if (!ReadWholeFile(std::string(path), text).ok()) {
          return CopyTerminated(defaultValue, buffer, size);
        }
        const auto value = FindProfileValue(text, section, key);
        return CopyTerminated(value ? *value : defaultValue, buffer, size);
      },
      // Out of memory for the file's text: the value cannot be found, so the default it is.
      [&] { return CopyTerminated(defaultValue, buffer, size); });
}

Status WriteProfileString(std::string_view path, std::string_view section, std::string_view key,
                          std::string_view value) noexcept {
  return CatchOutOfMemory(
      [&] {
        if (!IsUsablePath(path)) {
          return Status::Error(EINVAL, "A profile file needs a path without zero bytes");
        }
        if (Status check = CheckProfileEntry(section, key, value); !check.ok()) return check;
        const std::string file(path);
        std::string text;
        if (Status read = ReadWholeFile(file, text); !read.ok() && read.code() != ENOENT) {
          return read;
        }
        std::string changed = WithProfileValue(text, section, key, value);
        if (changed == text) return Status::Ok();
        return ReplaceFileAtomically(file, changed);
      },
      [] { return Status::Error(ENOMEM, "Not enough memory to write the profile file"); });
}

}  // namespace vellix
