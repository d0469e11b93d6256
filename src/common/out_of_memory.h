// The one way the library catches running out of memory.
#pragma once

#include <exception>

namespace vellix {

// Runs body and returns its result; when body throws, returns whenOutOfMemory()'s result instead.
//
// Every failure inside the library is a Status, except one: memory that runs out while a text or a
// container grows throws std::bad_alloc (or, for a size no container can hold, std::length_error,
// which means the same to a caller). This is the only place that exception is caught; it is done
// where the failure gets its result (an export's box, a file block's kIndexFailed, an entry of
// OPENFILES that cannot be made); whenOutOfMemory must not throw.
template <typename Body, typename WhenOutOfMemory>
auto CatchOutOfMemory(Body&& body, WhenOutOfMemory&& whenOutOfMemory) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return whenOutOfMemory();
  }
}

}  // namespace vellix
