/*
 * Runs the action a command stored during parsing, and moves the report of a change to standard
 * error when standard output fails, leaving a mark on the stream that OutputFailureReported reads.
 */
#include "process/command_choice.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/standard_descriptors.h"

namespace vellix::cli {
namespace {

// The word of a stream that ReportChange marks once it gave a report to standard error.
int ReportedFailureWord() {
  static const int word = std::ios_base::xalloc();
  return word;
}

}  // namespace

ExitStatus CommandChoice::Run(const CommandStreams& streams) const {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!action_) return ExitStatus::kUsage;
  return action_(streams);
}

void ReportChange(const CommandStreams& streams, std::string_view command,
                  std::string_view report) {
  // Cleared so that a value found below does not stem from an earlier call.
  errno = 0;
  if (streams.out.good()) {
    streams.out << report;
    // A buffered write can look good until the flush hands it on.
    streams.out.flush();
    if (streams.out.good()) return;
  }
  std::string why;
  if (StandardDescriptorWasClosed(STDOUT_FILENO)) {
    why = "it is closed";
  } else if (errno != 0) {
    why = std::strerror(errno);
  }
  streams.out.iword(ReportedFailureWord()) = 1;
  streams.err << "vellix " << command << ": standard output cannot be written"
              << (why.empty() ? "" : " (" + why + ")") << ", so this is said here: " << report;
}

bool OutputFailureReported(std::ostream& out) { return out.iword(ReportedFailureWord()) != 0; }

}  // namespace vellix::cli
