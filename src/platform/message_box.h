// Message boxes: where the library would show a modal box, the host's handler answers, or the box
// is printed on standard error.
#pragma once

#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix {

// Sets who answers ShowMessageBox; NULL brings back the default. The handler and its user pointer
// are kept until the next call.
void SetMessageBoxHandler(VxMessageBoxHandler handler, void* user) noexcept;

// Shows a box and returns its result: the handler's result, or IDOK from the default, which writes
// "caption: text" and a line end to standard error. The handler receives zero-terminated copies
// that live for the call; a text holding a zero byte reaches it cut there, while the default
// writes every byte. The handler may set another handler or show a box itself.
int ShowMessageBox(VxWindow owner, std::string_view text, std::string_view caption,
                   unsigned type = MB_OK) noexcept;

}  // namespace vellix
