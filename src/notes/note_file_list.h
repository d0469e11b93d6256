// NoteFileList: the registry of open note files, in the order of the list of note files to show,
// with a spare slot for the temporary entry of a call that names a file by its file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notefile/note_file.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// How it works: each entry is one NoteFile, whose address is its identity towards the host. Entries
// are made, stored, then registered with the host, so an entry is reachable
// (by CLOSE_FILE) from before the host first hears of it until its destruction has finished: it
// is destroyed in place, while its position still points at it, and only then is the position
// cleared. Nothing of the registry moves or changes size while a host message is being handled,
// and the host's window procedure may call CLOSE_FILE from inside any of the three messages.
//
// Calls that hold entries across host messages (note exports, lookups, opening and closing) keep
// a Use for their length; OpenFiles and CloseFiles refuse to run inside one, since they would
// destroy entries that the call outside still holds. One caller thread.
class NoteFileList {
 public:
  class Use {
   public:
    explicit Use(NoteFileList& list) noexcept : list(list) { ++list.users; }
    ~Use() { --list.users; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    NoteFileList& list;
  };

  NoteFileList() = default;
  NoteFileList(const NoteFileList&) = delete;
  NoteFileList& operator=(const NoteFileList&) = delete;

  // OPENFILES: 1 when the list was read (even if not every file could be opened), else 0. Files
  // still open from an earlier call are closed first, as CLOSEFILES does. Every name of the list
  // is registered, opened or created, and its code read from its summary record; a name that is
  // refused is reported and skipped; an entry that cannot be allocated ends the opening.
  std::uint16_t OpenFiles(VxWindow host);
  // CLOSEFILES: each entry in order is destroyed (the host receives MSG_RELEASE_FILE), then the
  // registry is empty. 1; 0 when refused while a call holds entries.
  std::uint16_t CloseFiles();
  // CLOSE_FILE: closes the database of the entry at this address, the spare slot
  // included, and returns CloseDatabase's result. A pointer that names no entry is never used: the
  // box "Invalid Pointer" (caption "Close_File") is shown and its result returned.
  std::uint16_t CloseFile(const void* file);

  // The first entry, in list order, whose code equals code exactly (case included); nullptr when
  // none does. An entry without a code is never found.
  NoteFile* FindByCode(std::string_view code) noexcept;
  // The registered entries in list order; an entry being destroyed reads as nullptr.
  std::size_t Count() const noexcept { return entries.size(); }
  NoteFile* At(std::size_t position) noexcept { return entries[position].get(); }

  // The temporary entry of one call, registered and with its code read, in the spare slot;
  // nullptr when the slot is taken (a call made from inside another's host message). A file it
  // creates starts with summaryOfNewFile, as NoteFile says. Throws std::bad_alloc when the entry
  // cannot be allocated, leaving the slot empty.
  NoteFile* MakeTemporary(std::string path, VxWindow host,
                          std::optional<std::string> summaryOfNewFile = std::nullopt);
  // Destroys the temporary entry (the host receives MSG_RELEASE_FILE) and empties the slot.
  void DestroyTemporary() noexcept;

  bool InUse() const noexcept { return users > 0; }

 private:
  void DestroyEntries() noexcept;

  std::vector<std::unique_ptr<NoteFile>> entries;
  std::unique_ptr<NoteFile> spare;
  int users = 0;
};

// The library's one registry. It is never destroyed: at exit the host's window may be gone, so no
// MSG_RELEASE_FILE is sent then, and each database is left as its last call committed it.
NoteFileList& TheNoteFileList() noexcept;

}  // namespace vellix
