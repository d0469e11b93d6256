// The library's exit procedure. The scripture tables are built when the library is loaded and
// destroyed when it is unloaded, by the C++ runtime (scripture/scripture_tables.cc); WEP does
// nothing of its own.
#include "vellixdb/vellixdb.h"

extern "C" {

VX_EXPORT int16_t WEP(int16_t /*exitType*/) { return 1; }

}  // extern "C"
