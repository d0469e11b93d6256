// What every notes export does with its arguments and its failures: a NULL text reads as the empty
// text, and no exception crosses the C interface.
#pragma once

#include <string_view>

#include "common/out_of_memory.h"
#include "platform/message_box.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// A caller's text; NULL reads as the empty text.
inline std::string_view CallerText(const char *text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// Runs body and returns its result. When memory runs out inside it, the box `message` is shown
// with the caption "Error" and owner, and failure is returned.
template <typename Result, typename Body>
Result GuardMemory(std::string_view message, VxWindow owner, Result failure, Body body) noexcept {
  return CatchOutOfMemory(body, [&] {
    ShowMessageBox(owner, message, "Error", MB_OK);
    return failure;
  });
}

// The same for a body without a result.
template <typename Body>
void GuardMemory(std::string_view message, VxWindow owner, Body body) noexcept {
  CatchOutOfMemory(body, [&] { ShowMessageBox(owner, message, "Error", MB_OK); });
}

}  // namespace vellix
