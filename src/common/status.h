// Status: what an internal operation returns when it can fail. Only the exported entry points turn
// a status into the interface's 16-bit results and message boxes.
#pragma once

#include <string>
#include <utility>

namespace vellix {

class Status {
 public:
  // Success.
  Status() = default;
  static Status Ok() { return Status(); }
  // A failure with a code of the failing layer (an SQLite result code, say; never 0) and a message
  // a user can read.
  static Status Error(int code, std::string message) {
    return Status(code == 0 ? -1 : code, std::move(message));
  }

  bool ok() const { return code_ == 0; }
  explicit operator bool() const { return ok(); }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

  int code_ = 0;
  std::string message_;
};

}  // namespace vellix
