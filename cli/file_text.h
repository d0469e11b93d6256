// Whole files as texts: read in one go, and replaced in one step.
#ifndef VELLIX_CLI_FILE_TEXT_H
#define VELLIX_CLI_FILE_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace vellix::cli {

// Everything the descriptor gives until its end; nullopt with *reason (the system's words).
std::optional<std::string> ReadDescriptorText(int fd, std::string* reason);

// The whole of a regular file; nullopt with *reason when it cannot be read or is no regular file
// (a folder, a device).
std::optional<std::string> ReadFileText(const std::string& path, std::string* reason);

// Replaces the file's text in one step: the text goes into a new file beside it, with the old
// file's permissions, which then takes its place, so a failure leaves the old file as it was. A
// file reached through a symbolic link is replaced where the link points. false with *reason.
bool ReplaceFileText(const std::string& path, std::string_view text, std::string* reason);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_FILE_TEXT_H
