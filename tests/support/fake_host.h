// FakeHost: a host's main window as the notes half of the library expects one. It answers the
// three file messages with one slot per registered file, keeps byte 2 of the slot at ST_Open while
// the file's database is open, closes files as a host does, and records every message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {

// The host's record of one registered file. The library reads only `state`, at offset 2.
struct HostSlot {
  std::uint16_t number = 0;  // the order of registration, from 1
  std::uint8_t state = 0;    // ST_Open while the database is open
  std::uint8_t unused = 0;
  void* file = nullptr;             // the NoteFile pointer MSG_REGISTER_FILE carried
  std::uint64_t lastActivated = 0;  // when MSG_ACTIVATE_FILE last came, for closing the oldest
};
static_assert(offsetof(HostSlot, state) == 2);

struct HostMessage {
  std::uint16_t message = 0;
  std::uint16_t wParam = 0;
  intptr_t lParam = 0;
  bool operator==(const HostMessage&) const = default;
};

class FakeHost {
 public:
  FakeHost() : window(VxCreateWindow(&Procedure, this)) {}
  ~FakeHost() { VxDestroyWindow(window); }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  VxWindow Window() const { return window; }

  // How this host behaves; a test changes these before the calls it makes.
  // At most this many databases open at once: activating another closes the one activated least
  // recently (0: no limit).
  std::size_t maxOpenFiles = 0;
  // MSG_RELEASE_FILE of an open file closes its database first, with CLOSE_FILE.
  bool closeOnRelease = true;
  // MSG_REGISTER_FILE is answered with 0 instead of a slot.
  bool answerRegisterWithNull = false;
  // Called inside every message, after this host's own handling of it and before it returns;
  // slot is nullptr for a file the host keeps no slot for.
  std::function<void(const HostMessage&, HostSlot* slot)> onMessage;

  // Every message received, in order.
  std::vector<HostMessage> messages;

  // The slots of the files registered now, in order of registration.
  std::vector<HostSlot*> Slots() const {
    std::vector<HostSlot*> live;
    for (const auto& slot : slots) live.push_back(slot.get());
    return live;
  }
  HostSlot* SlotOf(const void* file) const {
    for (const auto& slot : slots) {
      if (slot->file == file) return slot.get();
    }
    return nullptr;
  }
  // Closes the file's database as a host does: CLOSE_FILE, and the slot no longer reads ST_Open
  // once it returned 0. Returns CLOSE_FILE's result.
  std::uint16_t Close(HostSlot& slot) {
    const std::uint16_t result = CLOSE_FILE(slot.file);
    if (result == 0) slot.state = 0;
    return result;
  }

 private:
  static VxResult Procedure(void* user, VxWindow, std::uint16_t message, std::uint16_t wParam,
                            intptr_t lParam) {
    return static_cast<FakeHost*>(user)->Handle(HostMessage{message, wParam, lParam});
  }

  HostSlot* Find(intptr_t lParam) const {
    for (const auto& slot : slots) {
      if (reinterpret_cast<intptr_t>(slot.get()) == lParam) return slot.get();
    }
    return nullptr;
  }

  VxResult Handle(const HostMessage& received) {
    messages.push_back(received);
    HostSlot* slot = nullptr;
    VxResult result = 0;
    switch (received.message) {
      case MSG_REGISTER_FILE:
        if (!answerRegisterWithNull) {
          slots.push_back(std::make_unique<HostSlot>());
          slot = slots.back().get();
          slot->number = static_cast<std::uint16_t>(++registered);
          slot->file = reinterpret_cast<void*>(received.lParam);
          result = reinterpret_cast<VxResult>(slot);
        }
        break;
      case MSG_ACTIVATE_FILE:
        slot = Find(received.lParam);
        if (slot != nullptr) {
          slot->lastActivated = ++clock;
          CloseOldestBeyondLimit(*slot);
          // The library opens the database right after this message when it was not open.
          slot->state = ST_Open;
        }
        break;
      case MSG_RELEASE_FILE:
        slot = Find(received.lParam);
        if (slot != nullptr && closeOnRelease && slot->state == ST_Open) Close(*slot);
        break;
    }
    if (onMessage) onMessage(received, slot);
    if (received.message == MSG_RELEASE_FILE && slot != nullptr) {
      std::erase_if(slots, [slot](const auto& owned) { return owned.get() == slot; });
    }
    return result;
  }

  void CloseOldestBeyondLimit(const HostSlot& activated) {
    if (maxOpenFiles == 0) return;
    while (true) {
      std::size_t open = activated.state == ST_Open ? 0 : 1;  // the one being activated
      HostSlot* oldest = nullptr;
      for (const auto& slot : slots) {
        if (slot->state != ST_Open) continue;
        ++open;
        if (slot.get() != &activated &&
            (oldest == nullptr || slot->lastActivated < oldest->lastActivated)) {
          oldest = slot.get();
        }
      }
      if (open <= maxOpenFiles || oldest == nullptr || Close(*oldest) != 0) return;
    }
  }

  VxWindow window;
  std::vector<std::unique_ptr<HostSlot>> slots;
  int registered = 0;
  std::uint64_t clock = 0;
};

}  // namespace vellix
