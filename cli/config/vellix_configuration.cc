#include "config/vellix_configuration.h"

#include <algorithm>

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
  const std::optional<std::string> value = ReadNoteSetListValue(path, problem);
  if (!value) return false;
  const std::vector<std::string_view> names = SplitNoteFileList(*value);
  if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  const std::string listed = value->empty() ? std::string(name) : *value + "," + std::string(name);
  return WriteNoteSetListValue(path, listed, problem);
}

std::optional<std::string> ReadNoteSetListValue(const std::string& path, std::string* problem) {
  const std::optional<std::string> text = ReadConfigurationText(path, problem);
  if (!text) return std::nullopt;
  return std::string(FindEntry(*text, kNotesToViewEntry).value_or(""));
}

bool WriteNoteSetListValue(const std::string& path, const std::string& value,
                           std::string* problem) {
  const std::optional<std::string> text = ReadConfigurationText(path, problem);
  if (!text) return false;
  if (!CheckProfileEntry(kNotesToViewEntry.section, kNotesToViewEntry.key, value).ok()) {
    *problem = QuotedText(value) + " cannot be written to " + std::string(kNotesToViewEntry.key);
    return false;
  }
  const Status written = ReplaceFileAtomically(
      path, WithProfileValue(*text, kNotesToViewEntry.section, kNotesToViewEntry.key, value));
  if (!written.ok()) {
    *problem = "cannot write the configuration " + QuotedText(path) + ": " + SystemReason(written);
    return false;
  }
  return true;
}

bool RemoveNoteSetFromList(const std::string& path, std::string_view name, std::string* problem) {
  const std::optional<std::string> value = ReadNoteSetListValue(path, problem);
  if (!value) return false;
  std::vector<std::string_view> names = SplitNoteFileList(*value);
  const auto listed = std::find(names.begin(), names.end(), name);
  if (listed == names.end()) return true;
  names.erase(listed);
  return WriteNoteSetListValue(path, JoinNoteFileList(names), problem);
}

}  // namespace vellix::cli
