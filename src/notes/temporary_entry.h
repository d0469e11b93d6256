// TemporaryEntry: the note file that CREATNOTEFILE, SAVESUMMARYINFO or GETSUMMARY names by its file
// name, registered in the registry's spare slot with the saved host window for one call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notefile/note_file.h"
#include "notes/note_file_list.h"

namespace vellix {

class TemporaryEntry {
 public:
  // Builds the path in the notes folder and makes the entry: the host receives MSG_REGISTER_FILE
  // and MSG_ACTIVATE_FILE, the file is opened, or created with its three indexes when it does not
  // exist, and its code is read. A file created here starts with summaryOfNewFile as its summary
  // record, written in the create's one transaction (CREATNOTEFILE), or without one. ok() is false
  // after a refusal that has been reported (caption "Error"): the name or its path is refused, or
  // the spare slot is taken because this call was made from inside another one's host message.
  // Throws std::bad_alloc when the entry cannot be allocated; nothing is then made.
  explicit TemporaryEntry(std::string_view fileName,
                          std::optional<std::string> summaryOfNewFile = std::nullopt);
  // The host receives MSG_RELEASE_FILE; the spare slot is empty again.
  ~TemporaryEntry();
  TemporaryEntry(const TemporaryEntry&) = delete;
  TemporaryEntry& operator=(const TemporaryEntry&) = delete;

  bool ok() const noexcept { return entry != nullptr; }
  NoteFile& File() const noexcept { return *entry; }

 private:
  NoteFile* entry = nullptr;
};

}  // namespace vellix
