// Standard input, output and error as the caller of vellix left them. A descriptor left closed
// (a script's <&- or >&-) would be given to the next file vellix or the library opens: a note set
// would be read as standard input, a report written into the configuration. So each of the three
// that is closed is opened on /dev/null before anything else, and what was closed is remembered:
// reading a closed standard input and writing to a closed standard output stay failures.
#ifndef VELLIX_CLI_PROCESS_STANDARD_DESCRIPTORS_H
#define VELLIX_CLI_PROCESS_STANDARD_DESCRIPTORS_H

namespace vellix::cli {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, and remembers which. Call
// first thing in main, before any file is opened.
void TakeStandardDescriptors();

// The descriptor (0, 1 or 2) was closed when vellix started.
bool StandardDescriptorWasClosed(int fd);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PROCESS_STANDARD_DESCRIPTORS_H
