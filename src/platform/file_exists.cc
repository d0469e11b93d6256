// FileExists, on stat.
#include "platform/file_exists.h"

#include <sys/stat.h>

#include <string>

#include "common/out_of_memory.h"

namespace vellix {

// Asks stat about a zero-terminated copy of the path, refusing an inner zero byte first because
// stat would stop there and test a shorter path.
bool FileExists(std::string_view path) noexcept {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  return CatchOutOfMemory(
      [&] {
        const std::string terminated(path);
        struct stat status;
        return ::stat(terminated.c_str(), &status) == 0;
      },
      [] { return false; });
}

}  // namespace vellix
