/*
 * Puts the text in a file whose name mkstemps makes unique, so notes kept earlier are not
 * overwritten, and removes a file it could not write in full.
 */
#include "commands/unsaved_note.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vellix::cli {

std::optional<std::string> KeepUnsavedNote(std::string_view text, const std::string& configPath) {
  std::filesystem::path folder = std::filesystem::path(configPath).parent_path() / "unsaved";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  std::string path = (folder / "note-XXXXXX.txt").string();
  const int fd = ::mkstemps(path.data(), 4);  // mode 0600
  if (fd < 0) return std::nullopt;
  std::size_t written = 0;
  while (written < text.size()) {
    // One write may take only part: if 6 of 10 bytes go, the next asks for 4 from offset 6.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != text.size() || !closed) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return path;
}

}  // namespace vellix::cli
