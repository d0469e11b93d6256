// Exported entry points of the summary record: reading and writing it by file name.
#include "exports/argument_widths.h"
#include "exports/memory_guard.h"
#include "notes/summary_records.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT void SAVESUMMARYINFO(const char *fileName, VxHandle text) {
  GuardMemory("Memory Allocation Error in OpenFiles", 0,
              [&] { SaveSummaryInfo(CallerText(fileName), text); });
}

VX_EXPORT VxHandle GETSUMMARY(const char *fileName) {
  return GuardMemory("Memory Allocation Error in GetSummary", 0, VxHandle{0},
                     [&] { return GetSummary(CallerText(fileName)); });
}

}  // extern "C"
