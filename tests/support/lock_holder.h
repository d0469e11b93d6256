// LockHolder: another process holding an SQLite lock on a note file, as a program that uses the
// same file would.
#pragma once

#include <string>

#include "support/child_process.h"

namespace vellix {

// How it works: the constructor forks a child that opens its own connection to the file (before
// this process opens its files, so no SQLite connection of this process is open when it is
// forked), runs sql (such as "BEGIN EXCLUSIVE;") when Lock() tells it to, and lets go and ends
// when Release() tells it to. A holder that goes without Release() is killed, which lets go too.
class LockHolder {
 public:
  LockHolder(const std::string& path, const char* sql);
  // The child has opened its connection.
  bool Started();
  // The child holds the lock.
  bool Lock();
  // The child's exit code after it let go: 0 when all went well.
  int Release();

 private:
  ChildProcess child;
};

}  // namespace vellix
