// The texts vellix reads whole: standard input, and a file named on the command line or by the
// configuration. Files are read with the same whole-file function as the library's profile
// service (platform/whole_file.h).
#ifndef VELLIX_CLI_TEXT_INPUT_TEXT_H
#define VELLIX_CLI_TEXT_INPUT_TEXT_H

#include <optional>
#include <string>

#include "common/status.h"

namespace vellix::cli {

// Everything the descriptor gives until its end; nullopt with *reason (the system's words, or "it
// is closed" for a standard descriptor that was closed as vellix started).
std::optional<std::string> ReadDescriptorText(int fd, std::string* reason);

// The whole of a regular file; nullopt with *reason when it cannot be read or is no regular file
// (a folder, a device, a pipe).
std::optional<std::string> ReadFileText(const std::string& path, std::string* reason);

// The system's words for the errno a failed Status of the whole-file functions carries, such as
// "Permission denied", for a message that names the file itself.
std::string SystemReason(const Status& failure);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_INPUT_TEXT_H
