// The companion user-interface library: whether a running search should stop.
#include "vellixdb/vellixdb.h"

namespace {

VxQuitHandler quitHandler = nullptr;
void *quitHandlerUser = nullptr;

}  // namespace

extern "C" {

VX_EXPORT uint16_t Should_I_Quit(const char *progress) {
  if (quitHandler == nullptr) return 0;
  return quitHandler(quitHandlerUser, progress == nullptr ? "" : progress);
}

VX_EXPORT void VxSetQuitHandler(VxQuitHandler handler, void *user) {
  quitHandler = handler;
  quitHandlerUser = handler == nullptr ? nullptr : user;
}

}  // extern "C"
