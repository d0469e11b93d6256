// HandleTable: live objects of one kind (memory blocks, windows) behind 16-bit handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "common/out_of_memory.h"
#include "platform/handle_allocator.h"

namespace vellix {

// Handles run from 1 to 65535 and are reused only after a release, as late as HandleAllocator
// can. Handle 0 never names an entry.
template <typename T>
class HandleTable {
 public:
  static constexpr std::size_t kCapacity = HandleAllocator::kCapacity;

  // Stores the value under a fresh handle and returns it; 0 when every handle is live or memory
  // runs out, and the value is then dropped.
  std::uint16_t Insert(T value) noexcept {
    const std::uint16_t handle = handles.Acquire();
    if (handle == 0) return 0;
    return CatchOutOfMemory(
        [&] {
          entries.emplace(handle, std::move(value));
          return handle;
        },
        [&] {
          handles.Release(handle);
          return std::uint16_t{0};
        });
  }

  // The entry of a live handle; nullptr for any other handle. The pointer stays valid until that
  // entry is erased (inserting others does not move it), but a caller that runs foreign code, such
  // as a window procedure, must look the handle up again afterwards rather than keep it.
  T* Find(std::uint16_t handle) noexcept {
    const auto found = entries.find(handle);
    return found == entries.end() ? nullptr : &found->second;
  }

  // Removes the entry; false when the handle names none.
  bool Erase(std::uint16_t handle) noexcept {
    if (entries.erase(handle) == 0) return false;
    handles.Release(handle);
    return true;
  }

  std::size_t size() const noexcept { return entries.size(); }

 private:
  HandleAllocator handles;
  std::unordered_map<std::uint16_t, T> entries;
};

}  // namespace vellix
