// PrivateMount: a folder made read-only, or a small file system that fills up, seen by this test
// process alone.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace vellix {

// How it works: the first mount moves the test process into a mount namespace of its own, in
// which every mount is private, so nothing mounted here is seen outside the process and all of it
// goes when the process ends. As root, `chmod 444` does not stop a write, but a read-only mount
// does. Mounting needs the privilege for it (root, as in CI); without it ok() is false and why()
// says what failed, for GTEST_SKIP.
class PrivateMount {
 public:
  enum class Kind {
    kReadOnly,   // the folder itself, with what it holds, becomes read-only
    kSmallDisk,  // an empty file system of `bytes` bytes covers the folder
  };

  PrivateMount(const std::string& folder, Kind kind, std::size_t bytes = 0) : folder(folder) {
    if (!EnterPrivateNamespace()) return;
    if (kind == Kind::kReadOnly) {
      if (!Try(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), "bind mount")) {
        return;
      }
      mounted = true;
      Try(::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr),
          "read-only remount");
      return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    mounted = Try(::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()), "tmpfs mount");
  }
  ~PrivateMount() {
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
  }
  PrivateMount(const PrivateMount&) = delete;
  PrivateMount& operator=(const PrivateMount&) = delete;

  bool ok() const { return mounted && failure.empty(); }
  const std::string& why() const { return failure; }

 private:
  bool EnterPrivateNamespace() {
    static const std::string entered = [] {
      if (::unshare(CLONE_NEWNS) != 0) return "unshare: " + std::string(std::strerror(errno));
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "private mounts: " + std::string(std::strerror(errno));
      }
      return std::string();
    }();
    failure = entered;
    return failure.empty();
  }

  bool Try(int result, const char* what) {
    if (result == 0) return true;
    failure = std::string(what) + ": " + std::strerror(errno);
    return false;
  }

  std::string folder;
  std::string failure;
  bool mounted = false;
};

}  // namespace vellix
