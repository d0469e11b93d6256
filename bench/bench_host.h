// BenchHost: the smallest host window the notes calls need in a benchmark. It answers
// MSG_REGISTER_FILE with a slot of its own and marks the slot ST_Open at every MSG_ACTIVATE_FILE,
// since the library opens a closed database right after that message; it never closes a file.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "vellixdb/vellixdb.h"

namespace vellix::bench {

class BenchHost {
 public:
  BenchHost() : window(VxCreateWindow(&Procedure, this)) {}
  ~BenchHost() { VxDestroyWindow(window); }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  VxWindow Window() const { return window; }

 private:
  static VxResult Procedure(void* user, VxWindow, std::uint16_t message, std::uint16_t,
                            intptr_t lParam) {
    auto* self = static_cast<BenchHost*>(user);
    if (message == MSG_REGISTER_FILE) {
      self->slots.emplace_back();  // a deque never moves the slots it holds
      return reinterpret_cast<VxResult>(&self->slots.back());
    }
    if (message == MSG_ACTIVATE_FILE && lParam != 0) reinterpret_cast<char*>(lParam)[2] = ST_Open;
    return 0;
  }

  VxWindow window;
  std::deque<std::array<char, 8>> slots;
};

}  // namespace vellix::bench
