/*
 * Turns the configuration's text into settings, and changes single entries of the file on disk.
 * Reading works on text already in memory. A change first goes through ReadConfigurationText, so a
 * file that cannot be read ends it early, and then hands the new value to the profile writer.
 * Adding and removing a note set both run through UpdateNoteSetList, which decides whether there
 * is anything to write. The functions that touch the file explain a failure in *problem, which
 * must not be null.
 */
#include "config/vellix_configuration.h"

#include <algorithm>
#include <functional>

#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "text/input_text.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {

namespace {

std::optional<std::string_view> FindEntry(std::string_view text, const ProfileEntryName& entry) {
  return FindProfileValue(text, entry.section, entry.key);
}

}  // namespace

// The values are copied into strings, so the result may outlive text. An absent entry and an empty
// one look the same to the caller: both give an empty string.
NoteSetConfiguration ReadNoteSetConfiguration(std::string_view text) {
  NoteSetConfiguration configuration;
  configuration.notesFolder = FindEntry(text, kNotesFolderEntry).value_or("");
  for (const std::string_view name :
       SplitNoteFileList(FindEntry(text, kNotesToViewEntry).value_or(""))) {
    configuration.noteSets.emplace_back(name);
  }
  configuration.defaultSet = FindProfileValue(text, kVellixSection, kDefaultSetKey).value_or("");
  configuration.bibleText = FindProfileValue(text, kVellixSection, kBibleTextKey).value_or("");
  return configuration;
}

bool SetVellixSetting(const std::string& path, std::string_view key, const std::string& value,
                      std::string* problem) {
  // Only whether the file can be read matters here; its text is dropped. This comes before the
  // check of value, so an unreadable file is the problem reported when both are at fault.
  if (!ReadConfigurationText(path, problem)) return false;
  if (!CheckProfileEntry(kVellixSection, key, value).ok()) {
    *problem = QuotedText(value) + " cannot be written to " + std::string(key);
    return false;
  }
  const Status written = WriteProfileString(path, kVellixSection, key, value);
  if (!written.ok()) {
    *problem = ConfigurationWriteProblem(path, written);
    return false;
  }
  return true;
}

std::optional<std::string> ReadConfigurationText(const std::string& path, std::string* problem) {
  std::string reason;
  std::optional<std::string> text = ReadFileText(path, &reason);
  // The test is for a missing optional, not for an empty text. On success *problem is left as it
  // was.
  if (!text) *problem = "cannot read the configuration " + QuotedText(path) + ": " + reason;
  return text;
}

std::string ConfigurationWriteProblem(const std::string& path, const Status& failure) {
  std::string why = PrintableText(failure.message());
  // The platform's messages start a sentence; here they follow a colon.
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') {
    // ASCII arithmetic, independent of the locale: the 'P' of "Permission denied" is 15 past 'A'
    // and becomes 'p', 15 past 'a'.
    why[0] = static_cast<char>(why[0] - 'A' + 'a');
  }
  return "cannot write the configuration " + QuotedText(path) + ": " + why;
}

std::optional<std::string> NoteSetNameProblem(std::string_view name) {
  // Has to come first, since front() and back() below need at least one character.
  if (name.empty()) return "a note set needs a name";
  if (name.find(',') != std::string_view::npos) {
    return "a note set's name may not hold a comma, which separates the names of " +
           std::string(kNotesToViewEntry.key);
  }
  constexpr std::string_view kBlanks = " \t";
  // Only the two ends count, so "My Notes" passes. A line end is not among these blanks: a name
  // ending in one gets past this test and is refused by the next.
  if (kBlanks.find(name.front()) != std::string_view::npos ||
      kBlanks.find(name.back()) != std::string_view::npos) {
    return "a note set's name may not start or end with a blank";
  }
  if (name.find_first_of("\r\n") != std::string_view::npos) {
    return "a note set's name may not hold a line end";
  }
  return std::nullopt;
}

bool UpdateNoteSetList(const std::string& path,
                       const std::function<void(std::vector<std::string>& names)>& change,
                       std::string* problem) {
  // The file must be there to be read: vellix never makes a configuration by changing the list.
  if (!ReadConfigurationText(path, problem)) return false;
  std::string refused;
  // Read and written under the lock the library's writers take too, from the list as it stands
  // then: a set another process listed or unlisted meanwhile stays so.
  const Status updated = UpdateProfileString(
      path, kNotesToViewEntry.section, kNotesToViewEntry.key,
      [&](std::string_view value) -> std::optional<std::string> {
        std::vector<std::string> names;
        for (const std::string_view name : SplitNoteFileList(value)) names.emplace_back(name);
        const std::vector<std::string> before = names;
        change(names);
        // The names are compared, not the text of the value, so a change that leaves the same
        // names in the same order asks for no write.
        if (names == before) return std::nullopt;
        std::string listed;
        // Joined without blanks: the names MyNotes and Study give "MyNotes,Study", and a list with
        // no names left gives an empty value.
        for (std::size_t i = 0; i < names.size(); ++i) listed += (i == 0 ? "" : ",") + names[i];
        refused.clear();
        if (!CheckProfileEntry(kNotesToViewEntry.section, kNotesToViewEntry.key, listed).ok()) {
          refused = listed;
        }
        return listed;
      });
  // Looked at before the status, so that the message names the list that does not fit instead of
  // speaking of a failed write.
  if (!refused.empty()) {
    *problem = QuotedText(refused) + " cannot be written to " + std::string(kNotesToViewEntry.key);
    return false;
  }
  if (!updated.ok()) {
    *problem = ConfigurationWriteProblem(path, updated);
    return false;
  }
  return true;
}

bool AddNoteSetToList(const std::string& path, std::string_view name, std::string* problem) {
  return UpdateNoteSetList(
      path,
      [name](std::vector<std::string>& names) {
        // Names are compared exactly, case included. A new one goes to the end, so the order of
        // the sets already listed is kept.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
      },
      problem);
}

bool RemoveNoteSetFromList(const std::string& path, std::string_view name, std::string* problem) {
  return UpdateNoteSetList(
      path,
      [name](std::vector<std::string>& names) {
        const auto listed = std::find(names.begin(), names.end(), name);
        // erase must not be given end(). When nothing matches, names stays unchanged and
        // UpdateNoteSetList has nothing to write.
        if (listed != names.end()) names.erase(listed);
      },
      problem);
}

}  // namespace vellix::cli
