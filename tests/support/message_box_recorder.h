// MessageBoxRecorder: answers the library's message boxes for one test and keeps every box shown.
#pragma once

#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {

struct RecordedBox {
  VxWindow owner = 0;
  std::string text;
  std::string caption;
  unsigned type = 0;
  bool operator==(const RecordedBox&) const = default;
};

// Sets itself as the handler while it lives; every box is answered with `answer`.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() { VxSetMessageBoxHandler(&Handle, this); }
  ~MessageBoxRecorder() { VxSetMessageBoxHandler(nullptr, nullptr); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<RecordedBox> boxes;
  int answer = IDOK;

  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes) texts.push_back(box.text);
    return texts;
  }
  void Clear() { boxes.clear(); }

 private:
  static int Handle(void* user, VxWindow owner, const char* text, const char* caption,
                    unsigned type) {
    auto* self = static_cast<MessageBoxRecorder*>(user);
    self->boxes.push_back(RecordedBox{owner, text, caption, type});
    return self->answer;
  }
};

}  // namespace vellix
