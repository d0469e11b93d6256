// Exported entry points of the snapshots of note files.
#include "exports/call_guard.h"
#include "notes/note_snapshots.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT uint16_t VxSnapshotNoteFile(const char *fileName, const char *snapshotPath) {
  // The type of this failure value sets GuardMemory's Result, so it must stay uint16_t to match
  // the export.
  return GuardMemory("Memory Allocation Error in VxSnapshotNoteFile", 0, uint16_t{VX_FAILED}, [&] {
    return SnapshotNoteSet(CallerText(fileName), CallerText(snapshotPath));
  });
}

VX_EXPORT uint16_t VxRestoreNoteFile(const char *fileName, const char *snapshotPath) {
  return GuardMemory("Memory Allocation Error in VxRestoreNoteFile", 0, uint16_t{VX_FAILED}, [&] {
    // A NULL path arrives here as empty text, so RestoreNoteSet cannot tell the two apart; its
    // result is returned unchanged.
    return RestoreNoteSet(CallerText(fileName), CallerText(snapshotPath));
  });
}

}  // extern "C"
