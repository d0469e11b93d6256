// WindowTable: the windows a host creates for the library to send messages to, behind 16-bit
// handles.
#pragma once

#include <cstdint>

#include "platform/handle_table.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// At most 65535 windows at once. A message runs the window's procedure synchronously on the
// caller's thread; the procedure may create, destroy and send to windows, its own included. One
// caller thread.
class WindowTable {
 public:
  // A new window whose messages go to proc with user; 0 when proc is NULL or no handle is left.
  VxWindow Create(VxWindowProc proc, void* user) noexcept;
  // Forgets the window; a handle that names no window is ignored. A message that the window is
  // handling at the time runs to its end.
  void Destroy(VxWindow window) noexcept;
  // The procedure's result; 0 for a handle that names no window.
  VxResult Send(VxWindow window, std::uint16_t message, std::uint16_t wParam,
                intptr_t lParam) noexcept;

 private:
  struct Window {
    VxWindowProc proc;
    void* user;
  };

  HandleTable<Window> windows;
};

// The library's one window table, shared with its host through the exported host services.
WindowTable& TheWindows() noexcept;

}  // namespace vellix
