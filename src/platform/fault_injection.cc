// The library's one set of fault points.
#include "platform/fault_injection.h"

#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

// Keeps one countdown per service; FailAfter arms the same object that the global memory table
// trips, both reaching it through TheFaultPoint.
FaultPoint globalAllocFault;
FaultPoint globalLockFault;

}  // namespace

FaultPoint& TheFaultPoint(Fault fault) noexcept {
  // Any value but kGlobalAlloc selects the lock point, so a further Fault needs its own branch.
  return fault == Fault::kGlobalAlloc ? globalAllocFault : globalLockFault;
}

void FailAfter(int faultNumber, int calls) noexcept {
  switch (faultNumber) {
    case VX_FAULT_GLOBAL_ALLOC:
      TheFaultPoint(Fault::kGlobalAlloc).FailAfter(calls);
      break;
    case VX_FAULT_GLOBAL_LOCK:
      TheFaultPoint(Fault::kGlobalLock).FailAfter(calls);
      break;
    default:
      break;
  }
}

}  // namespace vellix
