// The environment variables vellix reads (HOME, the XDG folders, EDITOR, NO_COLOR, ...), through a
// lookup a test can replace.
#ifndef VELLIX_CLI_PROCESS_ENVIRONMENT_H
#define VELLIX_CLI_PROCESS_ENVIRONMENT_H

#include <functional>
#include <optional>
#include <string>

namespace vellix::cli {

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const char* name);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PROCESS_ENVIRONMENT_H
