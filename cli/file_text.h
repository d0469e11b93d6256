// Whole files as texts, read in one go. (The configuration is written through vx_profile_file.)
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

}  // namespace vellix::cli

#endif  // VELLIX_CLI_FILE_TEXT_H
