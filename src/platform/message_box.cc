// The one message box handler and the default that prints to standard error.
#include "platform/message_box.h"

#include <cstdio>
#include <string>

#include "common/out_of_memory.h"

namespace vellix {
namespace {

struct MessageBoxState {
  VxMessageBoxHandler handler = nullptr;
  void* user = nullptr;
};

MessageBoxState messageBoxes;

// Writes in pieces, so no text is copied and no byte of it is read as a format.
void PrintToStandardError(std::string_view text, std::string_view caption) noexcept {
  std::fwrite(caption.data(), 1, caption.size(), stderr);
  std::fwrite(": ", 1, 2, stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void SetMessageBoxHandler(VxMessageBoxHandler handler, void* user) noexcept {
  messageBoxes.handler = handler;
  messageBoxes.user = handler == nullptr ? nullptr : user;
}

int ShowMessageBox(VxWindow owner, std::string_view text, std::string_view caption,
                   unsigned type) noexcept {
  // Copied before the call: the handler may replace itself.
  const MessageBoxState current = messageBoxes;
  if (current.handler == nullptr) {
    PrintToStandardError(text, caption);
    return IDOK;
  }
  return CatchOutOfMemory(
      [&] {
        const std::string textCopy(text);
        const std::string captionCopy(caption);
        return current.handler(current.user, owner, textCopy.c_str(), captionCopy.c_str(), type);
      },
      [&] {
        // Without room for the copies the host cannot be asked; the box still reaches the user.
        PrintToStandardError(text, caption);
        return static_cast<int>(IDOK);
      });
}

}  // namespace vellix
