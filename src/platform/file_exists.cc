// The file tests, on stat, faccessat and unlink.
#include "platform/file_exists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/out_of_memory.h"

namespace vellix {
namespace {

// test(path) for a path the system can take; false for any other and when memory runs out.
template <typename Test>
bool TestPath(std::string_view path, Test test) noexcept {
  // A zero byte would end the path early at c_str(), and the system would then act on a different,
  // shorter path.
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  // The view need not be zero-terminated, so the test gets a copy; making it can throw, which must
  // not leave these noexcept callers.
  return CatchOutOfMemory([&] { return test(std::string(path)); }, [] { return false; });
}

}  // namespace

bool FileExists(std::string_view path) noexcept {
  return TestPath(path, [](const std::string& terminated) {
    struct stat status;
    return ::stat(terminated.c_str(), &status) == 0;
  });
}

bool IsEmptyFile(std::string_view path) noexcept {
  return TestPath(path, [](const std::string& terminated) {
    struct stat status;
    // Devices and pipes can also report size 0, hence the regular-file check.
    return ::stat(terminated.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size == 0;
  });
}

bool FileMayBeWritten(std::string_view path) noexcept {
  return TestPath(path, [](const std::string& terminated) {
    const std::size_t slash = terminated.find_last_of('/');
    // "notes/a" gives "notes", "a" gives "." and "/a" gives "/", where substr(0, 0) would give an
    // empty path.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : terminated.substr(0, slash);
    // AT_EACCESS tests the effective user and group, which opening uses, instead of the real ones;
    // a missing file gives false.
    return ::faccessat(AT_FDCWD, terminated.c_str(), W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
  });
}

bool RemoveFile(std::string_view path) noexcept {
  // Unlike stat above, unlink acts on a symbolic link itself and leaves its target.
  return TestPath(path,
                  [](const std::string& terminated) { return ::unlink(terminated.c_str()) == 0; });
}

}  // namespace vellix
