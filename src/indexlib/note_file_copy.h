// Whole copies of a note file, made and put back through SQLite's online backup while other
// processes read and write the file.
#pragma once

#include <string>

#include "common/status.h"

namespace vellix {

// How many pages one step of a snapshot copies before it lets the file's writers in again.
inline constexpr int kSnapshotStepPages = 256;
// How many times a snapshot starts its copy over, because another process wrote the file between
// two of its steps, before it copies the rest in one step.
inline constexpr int kSnapshotRestarts = 3;

// Copies the note file at source into a new file at destination, consistent as of one committed
// state of the source, while other processes keep writing it. The source is only read: it is
// never copied as bytes of the live file, but through SQLite's online backup, which reads it in
// steps of kSnapshotStepPages pages, each under a read lock that waits for a writer's commit as
// long as busyTimeoutMillis. A write by another process between two steps starts the copy over;
// after kSnapshotRestarts such starts the rest is copied in one step, taken in the source's write
// turn (write_turn.h, waiting up to writeWaitMillis as a writer does): this library's writers then
// wait behind the copy as behind one of their own (each for at most its wait), where they would
// otherwise take the lock back after each commit before the copy tries again.
//
// The copy goes into a new file beside destination, named "." + its name + ".partial-XXXXXX",
// made with permissions 0600 (a person's notes are private) and no journal; it is synced, checked
// to be a note file, then renamed to destination, which must not exist (never replaced), and the
// folder is synced. So a snapshot that fails, is killed or loses power leaves nothing at
// destination, at most that hidden partial file (after a power loss it may even hold the whole
// copy, never under the snapshot's name); one that returned ok survives a power loss. On a
// failure the partial file is removed and the Status names the file and what failed: the source
// is not a note file (CheckNoteFileHeader's code), something exists at destination (EEXIST), its
// folder refuses the file (errno), SQLite failed (its extended result code; kBusy when the source
// stayed locked).
Status SnapshotNoteFile(const std::string& source, const std::string& destination,
                        int writeWaitMillis, int busyTimeoutMillis);

// Replaces the contents of the note file at target with those of the note file snapshot holds,
// through SQLite's online backup into target in one write transaction of target, journaled and
// synced as every write of a note file is: a crash or a power loss leaves target as it was or as
// the snapshot, never a mix, and a process that has target open sees one more commit by another
// connection (its next read reads the restored notes). The transaction begins in the write turn
// of target (write_turn.h), waiting up to writeWaitMillis as a note write does, so no writer of
// this library is between its begin and commit; its commit waits up to busyTimeoutMillis for
// readers. Both files must be note files (CheckNoteFileHeader, and the snapshot's tables
// CheckNoteFileSchema), else nothing is written. The snapshot is only read. On a failure target is
// as it was and the Status says why.
Status RestoreNoteFile(const std::string& snapshot, const std::string& target, int writeWaitMillis,
                       int busyTimeoutMillis);

}  // namespace vellix
