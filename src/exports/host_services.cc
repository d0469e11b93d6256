// Exported host services: windows and messages, global memory blocks, message boxes and fault
// injection, each handed to the one stand-in that keeps its state; the library's version and its
// exit procedure.
#include "platform/fault_injection.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/window_table.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

// The scripture tables are built when the library is loaded and destroyed when it is unloaded, by
// the C++ runtime (scripture/scripture_tables.cc), and so is the text search's state with the note
// text it holds (lookup/text_search.cc); WEP does nothing of its own.
VX_EXPORT int16_t WEP(int16_t /*exitType*/) { return 1; }

VX_EXPORT VxWindow VxCreateWindow(VxWindowProc proc, void *user) {
  return TheWindows().Create(proc, user);
}

VX_EXPORT void VxDestroyWindow(VxWindow window) { TheWindows().Destroy(window); }

VX_EXPORT VxResult VxSendMessage(VxWindow window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam) {
  return TheWindows().Send(window, message, wParam, lParam);
}

VX_EXPORT VxHandle VxGlobalAlloc(uint16_t flags, uint32_t bytes) {
  return TheGlobalMemory().Alloc(flags, bytes);
}

VX_EXPORT void *VxGlobalLock(VxHandle block) { return TheGlobalMemory().Lock(block); }

VX_EXPORT int VxGlobalUnlock(VxHandle block) { return TheGlobalMemory().Unlock(block); }

VX_EXPORT VxHandle VxGlobalFree(VxHandle block) { return TheGlobalMemory().Free(block); }

VX_EXPORT uint32_t VxGlobalSize(VxHandle block) { return TheGlobalMemory().Size(block); }

VX_EXPORT void VxSetMessageBoxHandler(VxMessageBoxHandler handler, void *user) {
  SetMessageBoxHandler(handler, user);
}

VX_EXPORT void VxFailAfter(int fault, int calls) { FailAfter(fault, calls); }

// The header's version, as this library was built from it.
VX_EXPORT const char *VxVersion(void) { return VX_VERSION; }

VX_EXPORT uint32_t VxVersionNumber(void) { return VX_VERSION_NUMBER; }

}  // extern "C"
