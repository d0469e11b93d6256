// Exported entry points of the note sets: the list of the sets and the making of a new one.
//
// Each runs its body inside GuardMemory, as the notes exports do: memory running out anywhere
// below shows "Memory Allocation Error in <call>" (caption "Error") and gives the failure result.
#include "exports/call_guard.h"
#include "lookup/note_set_list.h"
#include "notes/note_set_creation.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT VxHandle VxNoteSets(uint32_t options) {
  return GuardMemory("Memory Allocation Error in VxNoteSets", 0, VxHandle{0},
                     [&] { return NoteSetList(options); });
}

VX_EXPORT uint16_t VxCreateNoteSet(const char *name, const char *code, char *codeOut) {
  return GuardMemory("Memory Allocation Error in VxCreateNoteSet", 0, uint16_t{VX_SET_NOT_MADE},
                     [&] { return CreateNoteSet(CallerText(name), CallerText(code), codeOut); });
}

}  // extern "C"
