// The configuration of the notes half: the host's configuration file, the notes folder it names,
// its list of note files to show, and the host window that temporary entries report to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// All empty and 0 until the host names its configuration file. One caller thread.
class NoteSetConfiguration {
 public:
  // Keeps the host window and the configuration path and reads the notes folder from the file.
  // A path longer than 128 characters is refused with a message (the path and the folder are then
  // empty, so no list is read, and CheckFolder and NoteFilePath give the same refusal until the
  // next Load); a NULL or empty path leaves both empty without one.
  Status Load(std::string_view configPath, VxWindow host);

  // The whole "NotesToView" value, empty when the file, the section or the key is missing: what a
  // buffer of 1001 bytes that grows by 1000 for as long as the value fills it holds at the end,
  // with the file read once. Throws std::bad_alloc when memory runs out for it.
  std::string ReadNotesToView() const;
  // Writes the list back through the profile service, which keeps every other line of the file.
  Status WriteNotesToView(std::string_view list) const;
  // Removes every one of names from the list as it stands in the file when it is written, under
  // the configuration's lock, keeping every other name (also one added since the list was read)
  // in its place. Writes nothing when none of them is listed.
  Status RemoveFromNotesToView(const std::vector<std::string>& names) const;

  // The full path of a note file named by the caller or the list: refused with a message when the
  // configuration path was refused, the notes folder is unusable, the name could reach outside the
  // folder, or the path would not fit.
  Status NoteFilePath(std::string_view name, std::string& path) const;
  // Whether the notes folder can be used at all; the error says why not (the refusal of the
  // configuration path, when Load refused it, rather than a folder that reads as unset).
  Status CheckFolder() const;

  // The configuration file's path as Load kept it; empty before Load or after a refused path.
  const std::string& ConfigPath() const noexcept { return iniPath; }

  VxWindow SavedHostWindow() const noexcept { return savedHostWindow; }
  void SetSavedHostWindow(VxWindow host) noexcept { savedHostWindow = host; }

 private:
  std::string iniPath;
  std::string notesDir;
  Status refusedPath;  // why Load refused the configuration path; ok otherwise
  VxWindow savedHostWindow = 0;
};

// The library's one configuration.
NoteSetConfiguration& TheNoteSetConfiguration() noexcept;

}  // namespace vellix
