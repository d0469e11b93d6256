// Opening, closing and finding the registered note files.
#include "notes/note_file_list.h"

#include "common/out_of_memory.h"
#include "notefile/failure_report.h"
#include "notes/note_set_configuration.h"
#include "platform/configuration_entries.h"

namespace vellix {
namespace {

constexpr std::string_view kNestedOpenClose =
    "The note files cannot be opened or closed while the library is handling a note file message "
    "or call.";

// Runs the object's destructor while owner still points at it, then forgets the pointer; see
// NoteFileList.
template <typename T>
void DestroyInPlace(std::unique_ptr<T>& owner) noexcept {
  if (owner == nullptr) return;
  delete owner.get();
  (void)owner.release();
}

}  // namespace

std::uint16_t NoteFileList::OpenFiles(VxWindow host) {
  NoteSetConfiguration& configuration = TheNoteSetConfiguration();
  configuration.SetSavedHostWindow(host);
  if (InUse()) {
    ReportFailure(StatusCode::kRefused, kNestedOpenClose, kErrorCaption, host);
    return 0;
  }
  const Use use(*this);
  DestroyEntries();

  // Memory that runs out reading the list is the export's to report ("Memory Allocation Error in
  // OpenFiles", owner host), like any other.
  const std::string list = configuration.ReadNotesToView();
  if (list.empty()) return 0;
  if (Status folder = configuration.CheckFolder(); !folder.ok()) {
    ReportFailure(folder, kErrorCaption, host);
    return 0;
  }

  const std::vector<std::string_view> names = SplitNoteFileList(list);
  entries.reserve(names.size());
  for (const std::string_view name : names) {
    std::string path;
    if (Status built = configuration.NoteFilePath(name, path); !built.ok()) {
      ReportFailure(built, kErrorCaption, host);
      continue;
    }
    std::unique_ptr<NoteFile> entry =
        CatchOutOfMemory([&] { return std::make_unique<NoteFile>(path, host); },
                         [] { return std::unique_ptr<NoteFile>(); });
    if (entry == nullptr) {
      ReportFailure(StatusCode::kOutOfMemory,
                    "Not enough memory to open this file. Please reduce the number of note file.",
                    path, host);
      break;
    }
    entries.push_back(std::move(entry));  // room was reserved: this does not throw
    entries.back()->Register();
  }
  return 1;
}

std::uint16_t NoteFileList::CloseFiles() {
  if (InUse()) {
    ReportFailure(StatusCode::kRefused, kNestedOpenClose, kErrorCaption);
    return 0;
  }
  const Use use(*this);
  DestroyEntries();
  return 1;
}

void NoteFileList::DestroyEntries() noexcept {
  for (std::unique_ptr<NoteFile>& entry : entries) DestroyInPlace(entry);
  entries.clear();
  entries.shrink_to_fit();
}

std::uint16_t NoteFileList::CloseFile(const void* file) {
  const Use use(*this);  // the boxes below run the host's handler, which must not close the list
  for (const std::unique_ptr<NoteFile>& entry : entries) {
    if (entry != nullptr && static_cast<const void*>(entry.get()) == file) {
      return entry->CloseDatabase();
    }
  }
  if (spare != nullptr && static_cast<const void*>(spare.get()) == file) {
    return spare->CloseDatabase();
  }
  return AnswerOfFailureBox("Invalid Pointer", "Close_File");
}

NoteFile* NoteFileList::FindByCode(std::string_view code) noexcept {
  for (const std::unique_ptr<NoteFile>& entry : entries) {
    if (entry != nullptr && !entry->Code().empty() && entry->Code().View() == code) {
      return entry.get();
    }
  }
  return nullptr;
}

NoteFile* NoteFileList::MakeTemporary(std::string path, VxWindow host,
                                      std::optional<std::string> summaryOfNewFile) {
  if (spare != nullptr) return nullptr;
  spare = std::make_unique<NoteFile>(std::move(path), host, std::move(summaryOfNewFile));
  // When memory runs out while the entry registers, it goes again and the export reports it.
  struct UndoUnlessRegistered {
    NoteFileList& list;
    bool registered = false;
    ~UndoUnlessRegistered() {
      if (!registered) list.DestroyTemporary();
    }
  } undo{*this};
  spare->Register();
  undo.registered = true;
  return spare.get();
}

void NoteFileList::DestroyTemporary() noexcept { DestroyInPlace(spare); }

NoteFileList& TheNoteFileList() noexcept {
  static NoteFileList* const list = new NoteFileList;
  return *list;
}

}  // namespace vellix
