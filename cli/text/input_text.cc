/*
 * Reads a whole descriptor or file into a string; on failure the caller gets nullopt and a reason
 * in words, not the part read so far.
 */
#include "text/input_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/whole_file.h"
#include "process/standard_descriptors.h"

namespace vellix::cli {

std::optional<std::string> ReadDescriptorText(int fd, std::string* reason) {
  // /dev/null stands in for it, which would read as an empty text.
  if (StandardDescriptorWasClosed(fd)) {
    *reason = "it is closed";
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal came before any byte was read; nothing is lost, so the read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      return std::nullopt;
    }
    // A pipe or terminal may give fewer bytes than asked, so only 0 ends the text.
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadFileText(const std::string& path, std::string* reason) {
  std::string text;
  if (const Status read = ReadWholeFile(path, text); !read.ok()) {
    *reason = SystemReason(read);
    return std::nullopt;
  }
  return text;
}

std::string SystemReason(const Status& failure) { return std::strerror(failure.cause()); }

}  // namespace vellix::cli
