/*
 * Runs the action a command handed over, or reports a usage error.
 */
#include "app/command_choice.h"

namespace vellix::cli {

ExitStatus CommandChoice::Run(const CommandStreams& streams) const {
  if (!action_) return ExitStatus::kUsage;
  return action_(streams);
}

}  // namespace vellix::cli
