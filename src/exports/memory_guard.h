// No exception crosses the C interface: the notes exports run their bodies inside this guard.
#pragma once

#include <string_view>

#include "platform/message_box.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Runs body and returns its result. When memory runs out inside it (the only exception the
// library's code lets out), the box `message` is shown with the caption "Error" and owner, and
// failure is returned.
template <typename Result, typename Body>
Result GuardMemory(std::string_view message, VxWindow owner, Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    ShowMessageBox(owner, message, "Error", MB_OK);
    return failure;
  }
}

// The same for a body without a result.
template <typename Body>
void GuardMemory(std::string_view message, VxWindow owner, Body body) noexcept {
  try {
    body();
  } catch (...) {
    ShowMessageBox(owner, message, "Error", MB_OK);
  }
}

}  // namespace vellix
