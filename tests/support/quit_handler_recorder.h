// QuitHandlerRecorder: answers Should_I_Quit for one test and keeps the progress text of every
// call.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {

// Sets itself as the quit handler while it lives.
class QuitHandlerRecorder {
 public:
  QuitHandlerRecorder() { VxSetQuitHandler(&Handle, this); }
  ~QuitHandlerRecorder() { VxSetQuitHandler(nullptr, nullptr); }
  QuitHandlerRecorder(const QuitHandlerRecorder&) = delete;
  QuitHandlerRecorder& operator=(const QuitHandlerRecorder&) = delete;

  // The progress text of every call, in order.
  std::vector<std::string> progress;
  // The call, counted from 1 over the recorder's life, that answers "stop"; 0: none does.
  std::size_t stopAtCall = 0;
  // Runs inside every call before it answers, as a host's own code runs there.
  std::function<void()> onAsk;

 private:
  static uint16_t Handle(void* user, const char* text) {
    auto* self = static_cast<QuitHandlerRecorder*>(user);
    self->progress.emplace_back(text);
    if (self->onAsk) self->onAsk();
    return self->progress.size() == self->stopAtCall ? 1 : 0;
  }
};

}  // namespace vellix
