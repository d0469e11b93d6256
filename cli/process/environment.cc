/*
 * Looks a variable up with getenv and copies it, keeping unset apart from empty.
 */
#include "process/environment.h"

#include <cstdlib>

namespace vellix::cli {

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace vellix::cli
