// Read-modify-write of a small shared text file (the configuration) under one advisory lock that
// every writer of ours takes, so that two processes changing it at once never lose each other's
// change.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "common/status.h"

namespace vellix {

// How long a writer waits for another one's lock before it gives up. A writer holds it only to
// read and replace one small file.
inline constexpr int kFileUpdateLockWaitMillis = 10000;

// The lock file of path: the file a symbolic link at path leads to, or path itself, with ".lock"
// appended. The lock is taken on this file beside the target rather than on the target, because
// the target is replaced by a rename at every write: a lock on it would be held on the old file
// while the next writer opens the new one.
std::string LockFileOf(const std::string& path);

// Runs edit on the text of the file at path as it stands (empty when there is no file) and, when
// edit returns ok and changed the text, replaces the file atomically with the result
// (ReplaceFileAtomically), reading and replacing it while holding an exclusive flock() on
// LockFileOf(path). edit runs once on the file as read without the lock, and, when that changes
// the text, again on the file as read under the lock: so it must give its result from the text
// alone. An update that changes nothing takes no lock and writes nothing. Under the lock it first
// removes the new files beside the target that a writer killed between creating and renaming one
// left behind (target.new-PID-N of a process that no longer runs): no other writer of ours can be
// making one then.
//
// The lock file is made when missing (0666 less the umask) and stays; one this process may read
// but not write (another user's) is locked through a descriptor opened for reading. Only when
// the folder itself may not be written (its permissions, a read-only file system: tested on the
// folder) does the update run without the lock: the replace fails there anyway and then says
// why. Fails, touching nothing, when the file exists but cannot be read, when edit fails (its
// Status is returned), when the lock file cannot be opened or made in a folder that may be
// written (a lock file of mode 000 or of another user that may not be read: its errno, EACCES),
// when flock() fails, when another writer holds the lock for longer than
// kFileUpdateLockWaitMillis (EWOULDBLOCK), or as the replace fails. Every failure of the lock
// names the lock file in its message ("Cannot open the lock file <path>: Permission denied").
// edit may throw; nothing is written then and the exception leaves.
// A file the update makes gets newFileMode less the umask, as ReplaceFileAtomically gives it.
Status UpdateFileUnderLock(const std::string& path,
                           const std::function<Status(std::string& text)>& edit,
                           mode_t newFileMode = 0666);

// Runs work while holding the lock UpdateFileUnderLock takes for path (and after the same sweep of
// new files left behind), for a change that must be decided and made while no other writer of
// ours changes the file: a note set made and listed, with the list as it stands under the lock.
// work changes the file only through UpdateLockedFile: UpdateFileUnderLock on the same path would
// wait for the lock work holds. Fails, running nothing, as UpdateFileUnderLock fails for its lock;
// otherwise gives work's Status. work may throw; the lock is released and the exception leaves.
Status RunUnderFileLock(const std::string& path, const std::function<Status()>& work);

// The read-modify-write of UpdateFileUnderLock for work running under RunUnderFileLock, which
// holds the lock: edit runs once, on the text as it stands, and the file is replaced when it
// changed it.
Status UpdateLockedFile(const std::string& path,
                        const std::function<Status(std::string& text)>& edit,
                        mode_t newFileMode = 0666);

}  // namespace vellix
