/*
 * Saves a text to a new, uniquely named file in a folder beside the configuration, and either
 * returns the path of a completely written file or removes the partial one and reports the
 * system's error.
 */
#include "commands/unsaved_note.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "text/terminal_text.h"

namespace vellix::cli {

std::optional<std::string> KeepUnsavedNote(std::string_view text, const std::string& configPath,
                                           std::string* problem) {
  const std::filesystem::path folder = std::filesystem::path(configPath).parent_path() / "unsaved";
  const auto refused = [&] {
    // The whole path, which QuotedText would cut.
    *problem = "\"" + PrintableText(folder.string()) + "\" cannot take the text (" +
               std::strerror(errno) + ")";
    return std::nullopt;
  };
  // Only the last folder is made; a missing parent is an error. One that exists already is fine.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refused();
  std::string path = (folder / "note-XXXXXX.txt").string();
  const int fd = ::mkstemps(path.data(), 4);  // mode 0600
  if (fd < 0) return refused();
  std::size_t written = 0;
  errno = ENOSPC;  // what a write of no bytes means
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // write may take fewer bytes than asked, so the loop goes on from written; an interrupted call
    // is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != text.size() || !closed) {
    // unlink may set errno itself, and refused() reads it for the message, so the first cause is
    // put back.
    const int why = errno;
    ::unlink(path.c_str());
    errno = why;
    return refused();
  }
  return path;
}

}  // namespace vellix::cli
