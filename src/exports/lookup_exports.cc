// Exported entry points of the note lookups: whether a verse carries a note, the notes that apply
// to a verse, the user's note sets.
#include "exports/memory_guard.h"
#include "lookup/note_list.h"
#include "lookup/note_presence.h"
#include "lookup/user_note_sets.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT uint16_t ISTHEREANOTE(const NoteQueryRecord *ref, uint16_t flag) {
  return GuardMemory("Memory Allocation Error in IsThereANote", 0, uint16_t{0},
                     [&] { return IsThereANote(ref, flag); });
}

VX_EXPORT VxHandle GETNOTELIST(const NoteQueryRecord *ref) {
  return GuardMemory("Memory Allocation Error in GetNoteList", 0, VxHandle{0},
                     [&] { return GetNoteList(ref); });
}

VX_EXPORT VxHandle GETUSERNOTESETS(void) {
  return GuardMemory("Memory Allocation Error in GetUserNoteSets", 0, VxHandle{0},
                     [] { return GetUserNoteSets(); });
}

}  // extern "C"
