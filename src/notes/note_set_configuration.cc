// Reading the configuration file of the notes half.
#include "notes/note_set_configuration.h"

#include <cerrno>
#include <optional>

#include "notefile/failure_report.h"
#include "notes/note_file_path.h"
#include "platform/configuration_entries.h"
#include "platform/profile_file.h"

namespace vellix {
namespace {

constexpr std::size_t kListBufferStart = 1001;
constexpr std::size_t kListBufferGrowth = 1000;

}  // namespace

Status NoteSetConfiguration::Load(std::string_view configPath, VxWindow host) {
  savedHostWindow = host;
  iniPath.clear();
  notesDir.clear();
  refusedPath = Status::Ok();
  if (configPath.size() >= kConfigPathCapacity) {
    // Kept, so that a later call that needs the folder says this rather than that none is set.
    refusedPath = Status::Error(StatusCode::kTooLong, "The path of the configuration file " +
                                                          QuotedForMessage(configPath) +
                                                          " is longer than 128 characters.");
    return refusedPath;
  }
  iniPath = configPath;
  // One byte more than the folder's field holds tells a folder that fits from one that does not;
  // CheckNotesFolder refuses the latter rather than use a cut path.
  char folder[kNotesDirCapacity + 1] = {};
  const std::size_t length = ReadProfileString(iniPath, kNotesFolderEntry.section,
                                               kNotesFolderEntry.key, "", folder, sizeof folder);
  notesDir.assign(folder, length);
  return Status::Ok();
}

std::string NoteSetConfiguration::ReadNotesToView() const {
  // The file is read once. Its value is what a buffer of 1001 bytes, grown by 1000 for as long as
  // the value fills it, ends up holding: the whole value, in a buffer of the size the growth
  // ends at, which is allocated once here as the last of those buffers would have been.
  std::string value = ReadProfileValue(iniPath, kNotesToViewEntry.section, kNotesToViewEntry.key)
                          .value_or(std::string());
  std::size_t size = kListBufferStart;
  while (value.size() >= size - 1) size += kListBufferGrowth;
  value.reserve(size);
  return value;
}

Status NoteSetConfiguration::WriteNotesToView(std::string_view list) const {
  return WriteProfileString(iniPath, kNotesToViewEntry.section, kNotesToViewEntry.key, list);
}

Status NoteSetConfiguration::RemoveFromNotesToView(const std::vector<std::string>& names) const {
  return UpdateProfileString(
      iniPath, kNotesToViewEntry.section, kNotesToViewEntry.key,
      [&](std::string_view current) { return NoteFileListWithout(current, names); });
}

Status NoteSetConfiguration::NoteFilePath(std::string_view name, std::string& path) const {
  path.clear();
  if (!refusedPath.ok()) return refusedPath;
  return BuildNoteFilePath(notesDir, name, path);
}

Status NoteSetConfiguration::CheckFolder() const {
  if (!refusedPath.ok()) return refusedPath;
  return CheckNotesFolder(notesDir);
}

NoteSetConfiguration& TheNoteSetConfiguration() noexcept {
  static NoteSetConfiguration configuration;
  return configuration;
}

}  // namespace vellix
