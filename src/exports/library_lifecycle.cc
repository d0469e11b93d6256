// The library's exit procedure. The scripture tables are built when the library is loaded and
// destroyed when it is unloaded, by the C++ runtime (scripture/scripture_tables.cc), and so is the
// text search's state with the note text it holds (lookup/text_search.cc); WEP does nothing of its
// own.
#include "vellixdb/vellixdb.h"

extern "C" {

VX_EXPORT int16_t WEP(int16_t /*exitType*/) { return 1; }

}  // extern "C"
