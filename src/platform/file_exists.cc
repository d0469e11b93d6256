// FileExists, on stat.
#include "platform/file_exists.h"

#include <sys/stat.h>

#include <exception>
#include <string>

namespace vellix {

bool FileExists(std::string_view path) noexcept {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  try {
    const std::string terminated(path);
    struct stat status;
    return ::stat(terminated.c_str(), &status) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vellix
