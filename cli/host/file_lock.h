// Whether another program holds a note file locked, asked of the system's record locks: what
// tells a note file that cannot be opened because another program is writing it (or keeps it
// locked) from one that is damaged or no note file.
#ifndef VELLIX_CLI_HOST_FILE_LOCK_H
#define VELLIX_CLI_HOST_FILE_LOCK_H

#include <string>

namespace vellix::cli {

// Another process holds a write lock on some part of the file at path, which keeps a reader out:
// the lock a database takes to write, or to keep every other program out. false when the file
// cannot be opened to ask.
//
// The file is opened and closed to ask, and closing any descriptor of a file lets go of every
// record lock this process holds on it: call it only for a file this process holds no lock on,
// such as one the library has just failed to open.
bool LockedByAnotherProgram(const std::string& path);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_FILE_LOCK_H
