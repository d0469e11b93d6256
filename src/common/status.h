// Status: what an internal operation returns when it can fail. The body of each call turns it into
// the call's result in the interface's terms; DEVELOPERS.md states the whole failure model.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

namespace vellix {

// The closed set of ways an operation fails; code that decides what to do next asks this.
enum class StatusCode : std::uint8_t {
  kOk = 0,
  kRefused,      // an argument, name, path, request or text that the rules refuse
  kTooLong,      // a text or path longer than its field
  kNotFound,     // nothing at the path; no such record or entry
  kNotOpen,      // the note file is not open
  kReadOnly,     // the file, or the folder that must take its journal, cannot be written
  kBusy,         // another process kept the file locked past the busy timeout
  kNoSpace,      // the disk or the file system is full
  kOutOfMemory,  // memory, or a global memory block, could not be had
  kFileFailed,   // any other failure of a file: damaged, not a note file, an input/output error
};

class Status {
 public:
  // Success.
  Status() = default;
  static Status Ok() { return Status(); }
  // A failure of one of the codes (never kOk), with its cause in the failing layer's own number
  // (SQLite's extended result code, an index result, an errno value; 0 when there is none) and a
  // message a user can read.
  static Status Error(StatusCode code, int cause, std::string message) {
    return Status(code == StatusCode::kOk ? StatusCode::kFileFailed : code, cause,
                  std::move(message));
  }
  static Status Error(StatusCode code, std::string message) {
    return Error(code, 0, std::move(message));
  }
  // A failure of the operating system: the code follows from the errno value, which is the cause.
  static Status Error(int error, std::string message) {
    return Error(CodeOfErrno(error), error, std::move(message));
  }

  bool ok() const { return kind_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  // The way it failed, of the closed set.
  StatusCode kind() const { return kind_; }
  // The cause, for messages and tests that name it: an errno value, SQLite's extended result code
  // or an index result, as the failing layer gave it; 0 for success and when there is none.
  int cause() const { return cause_; }
  const std::string& message() const { return message_; }

  // ENOENT and ENOTDIR: kNotFound; EROFS, EACCES, EPERM: kReadOnly; ENOSPC, EDQUOT: kNoSpace;
  // ENOMEM: kOutOfMemory; ENAMETOOLONG: kTooLong; EINVAL, EEXIST: kRefused; EBUSY, EAGAIN:
  // kBusy; any other: kFileFailed.
  static constexpr StatusCode CodeOfErrno(int error) noexcept {
    switch (error) {
      case ENOENT:
      case ENOTDIR:
        return StatusCode::kNotFound;
      case EROFS:
      case EACCES:
      case EPERM:
        return StatusCode::kReadOnly;
      case ENOSPC:
      case EDQUOT:
        return StatusCode::kNoSpace;
      case ENOMEM:
        return StatusCode::kOutOfMemory;
      case ENAMETOOLONG:
        return StatusCode::kTooLong;
      case EINVAL:
      case EEXIST:
        return StatusCode::kRefused;
      case EBUSY:
      case EAGAIN:
        return StatusCode::kBusy;
      default:
        return StatusCode::kFileFailed;
    }
  }

 private:
  Status(StatusCode code, int cause, std::string message)
      : kind_(code), cause_(cause), message_(std::move(message)) {}

  StatusCode kind_ = StatusCode::kOk;
  int cause_ = 0;
  std::string message_;
};

}  // namespace vellix
