// NoteHost: the window through which vellix takes part in managing the open note files. The
// library registers every note file it opens with this window, announces each use, and releases
// the file when it forgets it; the host keeps one slot per file and says in byte 2 of the slot
// whether the file's database is open.
#ifndef VELLIX_CLI_HOST_NOTE_HOST_H
#define VELLIX_CLI_HOST_NOTE_HOST_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <string_view>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {

// What the host keeps for one registered file. The library reads only `state` (byte 2).
struct HostSlot {
  std::uint8_t reserved[2] = {0, 0};
  std::uint8_t state = 0;  // ST_Open while the file's database is open, or while it is shut
  void* file = nullptr;    // the library's file, as CLOSE_FILE wants it
  bool shut = false;       // kept from opening: its database is not open though state says so
};
static_assert(offsetof(HostSlot, state) == 2, "the library reads the state at byte 2");

// How it works: MSG_REGISTER_FILE makes a slot and answers its address; MSG_ACTIVATE_FILE is
// sent before every use, and the library opens the database right after it whenever the slot did
// not read ST_Open, so the slot reads ST_Open from then on; MSG_RELEASE_FILE closes the database
// with CLOSE_FILE if it is open and forgets the slot. The library never closes a database by
// itself: a host that does not close files at release would leave them open.
//
// An open can fail. The library then shows the box kOpenFailedText while it opens, that is right
// after the activation; OpenFailed() puts that slot back to "not open", so CLOSE_FILE is never
// called for a database that is not open (it would only answer "status != O error!"), and the
// next use tries the open again. But a file that another program keeps locked would make every
// later use wait out the library's busy timeout again (an export asks once a book: 66 waits), so
// such a slot is shut instead: it reads ST_Open, which keeps the library from opening it again,
// while the host knows that its database is not open, and never closes it. The library passes
// over a file whose database is not open, so every later call goes on without it; each one that
// reached the file (the library activated it) is counted, for its answer lacks the file's notes.
class NoteHost {
 public:
  // Creates the window; window() is 0 when none could be made.
  NoteHost();
  // Destroys the window. Call CLOSEFILES before, so every file has been released.
  ~NoteHost();
  NoteHost(const NoteHost&) = delete;
  NoteHost& operator=(const NoteHost&) = delete;

  VxWindow window() const { return window_; }
  // The files registered now, and how many of them have an open database.
  std::size_t RegisteredFiles() const { return slots_.size(); }
  std::size_t OpenFiles() const;

  // The library's box for a database that could not be opened (nor created).
  static constexpr std::string_view kOpenFailedText = "DB Open error!";
  // What becomes of a file whose open failed.
  enum class AfterFailedOpen {
    kRetry,  // the next use tries the open again
    kShut,   // no use tries it again while the file is registered
  };
  // The open that followed the last activation failed.
  void OpenFailed(AfterFailedOpen after);
  // The activations of shut files so far: calls whose answer lacks the notes of a shut file.
  std::size_t ShutFileUses() const { return shutFileUses_; }
  // Sets that count back, after a call that knows of the shut files and needs none of them.
  void SetShutFileUses(std::size_t uses) { shutFileUses_ = uses; }

 private:
  static VxResult Procedure(void* user, VxWindow window, std::uint16_t message,
                            std::uint16_t wParam, intptr_t lParam);
  VxResult Handle(std::uint16_t message, intptr_t lParam);
  HostSlot* FindSlot(intptr_t lParam);

  std::list<HostSlot> slots_;    // a list, so a slot's address stays valid while it is registered
  HostSlot* opening_ = nullptr;  // the slot whose database the last activation had opened
  std::size_t shutFileUses_ = 0;
  VxWindow window_ = 0;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_HOST_H
