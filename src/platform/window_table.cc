// Creating and destroying windows and sending them messages.
#include "platform/window_table.h"

namespace vellix {

VxWindow WindowTable::Create(VxWindowProc proc, void* user) noexcept {
  if (proc == nullptr) return 0;
  return windows.Insert(Window{proc, user});
}

void WindowTable::Destroy(VxWindow window) noexcept { windows.Erase(window); }

VxResult WindowTable::Send(VxWindow window, std::uint16_t message, std::uint16_t wParam,
                           intptr_t lParam) noexcept {
  const Window* found = windows.Find(window);
  if (found == nullptr) return 0;
  // A copy, taken before the procedure runs: it may destroy this window or create others, and
  // nothing of the table may be held across the call.
  const Window target = *found;
  return target.proc(target.user, window, message, wParam, lParam);
}

WindowTable& TheWindows() noexcept {
  static WindowTable table;
  return table;
}

}  // namespace vellix
