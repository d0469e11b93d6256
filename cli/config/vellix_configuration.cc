#include "config/vellix_configuration.h"

#include <algorithm>

#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "platform/whole_file.h"
#include "text/input_text.h"
#include "text/quoted_text.h"

namespace vellix::cli {

namespace {

std::optional<std::string_view> FindEntry(std::string_view text, const ProfileEntryName& entry) {
  return FindProfileValue(text, entry.section, entry.key);
}

}  // namespace

NoteSetConfiguration ReadNoteSetConfiguration(std::string_view text) {
  NoteSetConfiguration configuration;
  configuration.notesFolder = FindEntry(text, kNotesFolderEntry).value_or("");
  for (const std::string_view name :
       SplitNoteFileList(FindEntry(text, kNotesToViewEntry).value_or(""))) {
    configuration.noteSets.emplace_back(name);
  }
  return configuration;
}

std::optional<std::string> ReadConfigurationText(const std::string& path, std::string* problem) {
  std::string reason;
  std::optional<std::string> text = ReadFileText(path, &reason);
  if (!text) *problem = "cannot read the configuration " + QuotedText(path) + ": " + reason;
  return text;
}

std::optional<std::string> NoteSetNameProblem(std::string_view name) {
  if (name.empty()) return "a note set needs a name";
  if (name.find(',') != std::string_view::npos) {
    return "a note set's name may not hold a comma, which separates the names of " +
           std::string(kNotesToViewEntry.key);
  }
  constexpr std::string_view kBlanks = " \t";
  if (kBlanks.find(name.front()) != std::string_view::npos ||
      kBlanks.find(name.back()) != std::string_view::npos) {
    return "a note set's name may not start or end with a blank";
  }
  if (name.find_first_of("\r\n") != std::string_view::npos) {
    return "a note set's name may not hold a line end";
  }
  return std::nullopt;
}

bool AddNoteSetToList(const std::string& path, std::string_view name, std::string* problem) {
  // The file must be there to be read: vellix never makes a configuration by listing a set.
  if (!ReadConfigurationText(path, problem)) return false;
  bool unwritable = false;
  // Read and written under the lock the library's writers take too, so a set another process
  // listed meanwhile stays listed.
  const Status updated = UpdateProfileString(
      path, kNotesToViewEntry.section, kNotesToViewEntry.key,
      [&](std::string_view value) -> std::optional<std::string> {
        const std::vector<std::string_view> names = SplitNoteFileList(value);
        if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
        std::string listed =
            value.empty() ? std::string(name) : std::string(value) + "," + std::string(name);
        unwritable =
            !CheckProfileEntry(kNotesToViewEntry.section, kNotesToViewEntry.key, listed).ok();
        return listed;
      });
  if (unwritable) {
    *problem = QuotedText(name) + " cannot be written to " + std::string(kNotesToViewEntry.key);
    return false;
  }
  if (!updated.ok()) {
    *problem = "cannot write the configuration " + QuotedText(path) + ": " + SystemReason(updated);
    return false;
  }
  return true;
}

}  // namespace vellix::cli
