// Exported entry points of the note history: a note's versions, the trash, restoring a version,
// forgetting history. Each runs its body inside GuardMemory, as the other notes exports do.
#include "exports/call_guard.h"
#include "lookup/note_history_blocks.h"
#include "notes/note_restore.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT VxHandle VxNoteVersions(const char *request) {
  return GuardMemory("Memory Allocation Error in VxNoteVersions", 0, VxHandle{0},
                     [&] { return NoteVersionsBlock(CallerText(request)); });
}

VX_EXPORT VxHandle VxDeletedNotes(const char *code) {
  return GuardMemory("Memory Allocation Error in VxDeletedNotes", 0, VxHandle{0},
                     [&] { return DeletedNotesBlock(CallerText(code)); });
}

VX_EXPORT uint16_t VxRestoreNote(const char *request, int64_t version, const char *expected) {
  return GuardMemory(
      "Memory Allocation Error in VxRestoreNote", 0, uint16_t{VX_CHANGE_FAILED}, [&] {
        const ExpectedNote expectedNote =
            expected == nullptr ? ExpectedNote() : ExpectedNote(std::string_view(expected));
        return static_cast<uint16_t>(RestoreNote(CallerText(request), version, expectedNote));
      });
}

VX_EXPORT int64_t VxForgetHistory(const char *code, int64_t before, uint32_t keep) {
  return GuardMemory("Memory Allocation Error in VxForgetHistory", 0, int64_t{-1},
                     [&] { return ForgetHistory(CallerText(code), before, keep); });
}

}  // extern "C"
