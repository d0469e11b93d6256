/*
 * Answers the library's file messages from a list of slots. Procedure gets the host back from the
 * user pointer given to VxCreateWindow and hands the message to Handle, which adds, marks or drops
 * a slot. An activation leaves the slot about to be opened in opening_, where OpenFailed finds it.
 */
#include "host/note_host.h"

#include <algorithm>

namespace vellix::cli {

NoteHost::NoteHost() : window_(VxCreateWindow(&NoteHost::Procedure, this)) {}

NoteHost::~NoteHost() {
  if (window_ != 0) VxDestroyWindow(window_);
}

std::size_t NoteHost::OpenFiles() const {
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(),
                    [](const HostSlot& slot) { return slot.state == ST_Open && !slot.shut; }));
}

VxResult NoteHost::Procedure(void* user, VxWindow, std::uint16_t message, std::uint16_t,
                             intptr_t lParam) {
  return static_cast<NoteHost*>(user)->Handle(message, lParam);
}

void NoteHost::OpenFailed(AfterFailedOpen after) {
  if (opening_ != nullptr) {
    // After kShut the state still reads ST_Open, so only the shut flag tells this slot from an
    // open one.
    opening_->shut = after == AfterFailedOpen::kShut;
    opening_->state = opening_->shut ? ST_Open : 0;
  }
  opening_ = nullptr;
}

// Only a slot of this host is ever written to; any other lParam is ignored.
HostSlot* NoteHost::FindSlot(intptr_t lParam) {
  for (HostSlot& slot : slots_) {
    if (reinterpret_cast<intptr_t>(&slot) == lParam) return &slot;
  }
  return nullptr;
}

VxResult NoteHost::Handle(std::uint16_t message, intptr_t lParam) {
  switch (message) {
    case MSG_REGISTER_FILE: {
      HostSlot& slot = slots_.emplace_back();
      slot.file = reinterpret_cast<void*>(lParam);
      return reinterpret_cast<VxResult>(&slot);
    }
    case MSG_ACTIVATE_FILE:
      // Cleared first, so a later failure is never put on the slot of an earlier activation.
      opening_ = nullptr;
      if (HostSlot* slot = FindSlot(lParam)) {
        if (slot->shut) ++shutFileUses_;
        if (slot->state != ST_Open) opening_ = slot;
        slot->state = ST_Open;
      }
      return 0;
    case MSG_RELEASE_FILE:
      if (HostSlot* slot = FindSlot(lParam)) {
        if (slot == opening_) opening_ = nullptr;
        // This comes before the removal below, which destroys the slot that holds the file
        // pointer.
        if (slot->state == ST_Open && !slot->shut) CLOSE_FILE(slot->file);
        slots_.remove_if([slot](const HostSlot& each) { return &each == slot; });
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace vellix::cli
