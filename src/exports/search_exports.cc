// Exported entry point of the text search through the notes.
#include "exports/argument_widths.h"
#include "exports/memory_guard.h"
#include "lookup/text_search.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT int16_t FINDTEXT(const char *search, char *noteRef, uint16_t mode, uint16_t matchCase) {
  return GuardMemory("Memory Allocation Error in FindText", 0, kSearchNoMatch,
                     [&] { return FindText(CallerText(search), noteRef, mode, matchCase); });
}

}  // extern "C"
