// Exported entry points of the note records: reading, saving and deleting a note by request.
#include "exports/argument_widths.h"
#include "exports/memory_guard.h"
#include "notes/note_records.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

// When memory runs out, the guard returns 0 and touches neither zeroOut nor flagOut, so they hold
// whatever was there by then.
VX_EXPORT VxHandle GETNOTE(const char *request, uint16_t *zeroOut, uint16_t *flagOut) {
  return GuardMemory("Memory Allocation Error in GetNote", 0, VxHandle{0},
                     [&] { return GetNote(CallerText(request), zeroOut, flagOut); });
}

// A NULL text and an empty one compare equal by the time SaveNote gets them.
VX_EXPORT uint16_t SAVENOTE(const char *request, const char *text) {
  return GuardMemory("Memory Allocation Error in SaveNote", 0, uint16_t{0},
                     [&] { return SaveNote(CallerText(request), CallerText(text)); });
}

// CallerText makes a view into the caller's request, not a copy, so the request must stay in place
// until the call returns.
VX_EXPORT uint16_t DELETENOTE(const char *request) {
  return GuardMemory("Memory Allocation Error in DeleteNote", 0, uint16_t{0},
                     [&] { return DeleteNote(CallerText(request)); });
}

}  // extern "C"
