// The one way the library catches running out of memory.
#pragma once

#include <new>
#include <stdexcept>

namespace vellix {

// Runs body and returns its result; when body runs out of memory, returns whenOutOfMemory()'s
// result instead.
//
// Every failure inside the library is a Status, except one: memory that runs out while a text or a
// container grows throws std::bad_alloc (or, for a size no container can hold, std::length_error,
// which means the same to a caller). This is the only place those exceptions are caught; it is
// done where the failure gets its result (an export's box, a file block's kIndexFailed, an entry
// of OPENFILES that cannot be made); whenOutOfMemory must not throw. Any other exception is a
// fault of the code, not a failure: it is not caught here, and since no exception may leave
// (the function is noexcept), it ends the process where it was thrown instead of passing for
// memory that ran out.
template <typename Body, typename WhenOutOfMemory>
auto CatchOutOfMemory(Body&& body, WhenOutOfMemory&& whenOutOfMemory) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return whenOutOfMemory();
  } catch (const std::length_error&) {
    return whenOutOfMemory();
  }
}

}  // namespace vellix
