// Fault injection for the stand-ins: a service armed with a count of calls fails once after that
// many further successful calls, so tests reach the library's real failure paths.
#pragma once

namespace vellix {

// One injectable failure of one service.
class FaultPoint {
 public:
  // After `calls` further successful calls, the next call fails once; a negative count disarms.
  void FailAfter(int calls) noexcept { remaining = calls < 0 ? kDisarmed : calls; }

  // Called by a service at the moment a call would succeed, after every check of its own has
  // passed. True when this call must fail instead: the point is then disarmed. A call that fails
  // for a reason of its own never reaches this and so is not counted.
  bool Trip() noexcept {
    if (remaining == kDisarmed) return false;
    if (remaining == 0) {
      remaining = kDisarmed;
      return true;
    }
    --remaining;
    return false;
  }

 private:
  static constexpr int kDisarmed = -1;
  int remaining = kDisarmed;
};

// The library's fault points, one per service that can be made to fail.
enum class Fault { kGlobalAlloc, kGlobalLock };
FaultPoint& TheFaultPoint(Fault fault) noexcept;

// Arms or disarms the fault with the interface's number (VX_FAULT_GLOBAL_ALLOC,
// VX_FAULT_GLOBAL_LOCK); any other number is ignored.
void FailAfter(int faultNumber, int calls) noexcept;

}  // namespace vellix
