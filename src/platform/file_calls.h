// FileCalls: the system calls through which the atomic replace of a whole file reaches the disk,
// kept in one table so that a test can stand between them and the disk and simulate a machine
// that loses power between two of them. Outside such a test they are the system's own.
#pragma once

#include <sys/types.h>

namespace vellix {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The table ReplaceFileAtomically (whole_file.h) calls; the system's calls until a test replaces
// them. One caller thread while a test has replaced them.
FileCalls& TheFileCalls() noexcept;

}  // namespace vellix
