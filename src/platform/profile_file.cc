// Profile reads and writes: the file's text read whole, looked up or edited in memory, and written
// back through an atomic replacement.
#include "platform/profile_file.h"

#include <cerrno>
#include <string>

#include "common/out_of_memory.h"
#include "platform/locked_file_update.h"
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

std::optional<std::string> ReadProfileValue(std::string_view path, std::string_view section,
                                            std::string_view key) {
  if (!IsUsablePath(path)) return std::nullopt;
  std::string text;
  if (!ReadWholeFile(std::string(path), text).ok()) return std::nullopt;
  const auto value = FindProfileValue(text, section, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

namespace {

using ValueChange = std::function<std::optional<std::string>(std::string_view current)>;
using FileUpdate = Status (*)(const std::string& path,
                              const std::function<Status(std::string& text)>& edit, mode_t mode);

// The value of the entry changed in the file's text through update, under the lock it takes or
// its caller holds.
Status UpdateProfileEntry(FileUpdate update, std::string_view path, std::string_view section,
                          std::string_view key, const ValueChange& changed) noexcept {
  return CatchOutOfMemory(
      [&] {
        if (!IsUsablePath(path)) {
          return Status::Error(EINVAL, "A profile file needs a path without zero bytes");
        }
        return update(
            std::string(path),
            [&](std::string& text) {
              const std::optional<std::string> value =
                  changed(FindProfileValue(text, section, key).value_or(""));
              if (!value) return Status::Ok();
              if (Status check = CheckProfileEntry(section, key, *value); !check.ok()) return check;
              text = WithProfileValue(text, section, key, *value);
              return Status::Ok();
            },
            0666);
      },
      [] { return Status::Error(ENOMEM, "Not enough memory to write the profile file"); });
}

}  // namespace

Status UpdateProfileString(std::string_view path, std::string_view section, std::string_view key,
                           const ValueChange& changed) noexcept {
  return UpdateProfileEntry(&UpdateFileUnderLock, path, section, key, changed);
}

Status UpdateLockedProfileString(std::string_view path, std::string_view section,
                                 std::string_view key, const ValueChange& changed) noexcept {
  return UpdateProfileEntry(&UpdateLockedFile, path, section, key, changed);
}

Status WriteProfileString(std::string_view path, std::string_view section, std::string_view key,
                          std::string_view value) noexcept {
  // Checked before the file is touched, so a refused entry takes no lock and reads nothing.
  if (IsUsablePath(path)) {
    if (Status check = CheckProfileEntry(section, key, value); !check.ok()) return check;
  }
  return UpdateProfileString(
      path, section, key, [value](std::string_view) { return std::optional<std::string>(value); });
}

}  // namespace vellix
