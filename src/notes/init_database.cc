// Checking the list of note files against the notes folder.
#include "notes/init_database.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "notefile/failure_report.h"
#include "notes/note_file_list.h"
#include "notes/note_set_configuration.h"
#include "platform/configuration_entries.h"
#include "platform/file_exists.h"

namespace vellix {

std::uint16_t InitDatabase(std::string_view configPath, VxWindow host) {
  NoteSetConfiguration& configuration = TheNoteSetConfiguration();
  if (Status loaded = configuration.Load(configPath, host); !loaded.ok()) {
    ReportFailure(loaded, kErrorCaption);
    return 0;
  }
  // A path that names no file would read as a configuration without a list: the host would see
  // no note files and no reason.
  if (!configPath.empty() && !FileExists(configPath)) {
    ReportFailure(StatusCode::kNotFound,
                  "The configuration file " + QuotedForMessage(configPath) +
                      " is not there; no note files were listed.",
                  kErrorCaption);
    return 0;
  }
  const std::string list = configuration.ReadNotesToView();
  if (list.empty()) return 0;
  if (Status folder = configuration.CheckFolder(); !folder.ok()) {
    ReportFailure(folder, kErrorCaption);
    return 0;
  }

  // Only the names found missing are removed, from the list as it stands when it is written:
  // another process may have listed a set since it was read here.
  std::vector<std::string> missing;
  std::size_t found = 0;
  for (const std::string_view name : SplitNoteFileList(list)) {
    std::string path;
    if (Status built = configuration.NoteFilePath(name, path); !built.ok()) {
      ReportFailure(built, kErrorCaption);
    } else if (FileExists(path)) {
      ++found;
    } else {
      missing.emplace_back(name);
    }
  }
  if (Status written =
          missing.empty() ? Status::Ok() : configuration.RemoveFromNotesToView(missing);
      !written.ok()) {
    ReportFailure(written.kind(),
                  "The list of note files could not be written to the configuration file: " +
                      written.message(),
                  kErrorCaption);
  }
  NoteFileList& registry = TheNoteFileList();
  if (registry.Count() != 0) registry.CloseFiles();
  return static_cast<std::uint16_t>(std::min<std::size_t>(found, UINT16_MAX));
}

}  // namespace vellix
