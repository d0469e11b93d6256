// RunWithoutFilePrivileges: code that meets file permissions as an ordinary user does, also when
// the tests run as root (as in CI), so that a file of mode 000 cannot be opened.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace vellix {

// Runs body on a thread of its own that has given up the capabilities by which root passes file
// permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER). How it works: capabilities
// belong to a thread, so the rest of the test process keeps them; they go from the thread's
// bounding set too, so a program the thread starts (fork and exec, posix_spawn) does not get them
// back when it runs as root. Without the right to drop them (a root without CAP_SETPCAP) it
// returns false with *why, for GTEST_SKIP, and body does not run. For any other user it runs body
// as it is: file permissions hold for them anyway.
inline bool RunWithoutFilePrivileges(const std::function<void()>& body, std::string* why) {
  bool ran = false;
  std::thread thread([&] {
    constexpr int kDropped[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    if (::geteuid() == 0) {
      for (const int capability : kDropped) {
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 &&
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
          *why = "cannot drop a capability from the bounding set: " +
                 std::string(std::strerror(errno));
          return;
        }
      }
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
      *why = "capget: " + std::string(std::strerror(errno));
      return;
    }
    for (const int capability : kDropped) {
      const unsigned bit = 1u << (capability % 32);
      __user_cap_data_struct& word = data[capability / 32];
      word.effective &= ~bit;
      word.permitted &= ~bit;
      word.inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &header, data) != 0) {
      *why = "capset: " + std::string(std::strerror(errno));
      return;
    }
    ran = true;
    body();
  });
  thread.join();
  return ran;
}

}  // namespace vellix
