// Making and destroying the temporary entry of one call.
#include "notes/temporary_entry.h"

#include <string>
#include <utility>

#include "notefile/failure_report.h"
#include "notes/note_set_configuration.h"

namespace vellix {

// Turns a file name into a path in the notes folder, then takes the note file list's temporary
// entry for that path, which the destructor gives back. Either refusal is reported here and leaves
// entry null, so callers check ok() before they use File().
TemporaryEntry::TemporaryEntry(std::string_view fileName,
                               std::optional<std::string> summaryOfNewFile) {
  const NoteSetConfiguration& configuration = TheNoteSetConfiguration();
  std::string path;
  if (Status built = configuration.NoteFilePath(fileName, path); !built.ok()) {
    ReportFailure(built, kErrorCaption);
    return;
  }
  entry = TheNoteFileList().MakeTemporary(path, configuration.SavedHostWindow(),
                                          std::move(summaryOfNewFile));
  if (entry == nullptr) {
    ReportFailure(StatusCode::kRefused,
                  "The note file " + QuotedForMessage(fileName) +
                      " cannot be used while another call that names a note file by its name is "
                      "running.",
                  kErrorCaption);
  }
}

TemporaryEntry::~TemporaryEntry() {
  // An object whose construction was refused must leave the spare slot alone, since the entry
  // there belongs to the outer call.
  if (entry != nullptr) TheNoteFileList().DestroyTemporary();
}

}  // namespace vellix
