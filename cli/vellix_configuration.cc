/*
 * Reads the notes folder and the list of note sets from a profile text, and adds a name to that
 * list in the file. The list is one comma-separated value, so SplitNoteSetNames serves both
 * reading and the check for duplicates. AddNoteSetToList does not call NoteSetNameProblem, so a
 * name has to pass that check beforehand.
 */
#include "vellix_configuration.h"

#include <algorithm>

#include "file_text.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "quoted_text.h"

namespace vellix::cli {

std::vector<std::string> SplitNoteSetNames(std::string_view value) {
  std::vector<std::string> names;
  if (value.empty()) return names;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = value.find(',', begin);
    // Without a further comma the count is huge and substr stops at the end of the value. "a,,b"
    // gives three names, the middle one empty, and "a," gives "a" and an empty name.
    names.emplace_back(value.substr(begin, comma - begin));
    if (comma == std::string_view::npos) return names;
    begin = comma + 1;
  }
}

// A missing key is treated like an empty value: no folder, or no note sets.
NoteSetConfiguration ReadNoteSetConfiguration(std::string_view text) {
  NoteSetConfiguration configuration;
  configuration.notesFolder = FindProfileValue(text, kPathSection, kNotesKey).value_or("");
  configuration.noteSets =
      SplitNoteSetNames(FindProfileValue(text, kAnnotationSection, kNotesToViewKey).value_or(""));
  return configuration;
}

std::optional<std::string> ReadConfigurationText(const std::string& path, std::string* problem) {
  std::string reason;
  std::optional<std::string> text = ReadFileText(path, &reason);
  // problem must not be null when reading fails; on success it is left untouched.
  if (!text) *problem = "cannot read the configuration " + QuotedText(path) + ": " + reason;
  return text;
}

std::optional<std::string> NoteSetNameProblem(std::string_view name) {
  // Comes first because front() and back() below are undefined on an empty name.
  if (name.empty()) return "a note set needs a name";
  if (name.find(',') != std::string_view::npos) {
    return "a note set's name may not hold a comma, which separates the names of " +
           std::string(kNotesToViewKey);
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
  // Carries the outcome of the check out of the callback, whose return value can only give the new
  // list or none.
  bool unwritable = false;
  // Read and written under the lock the library's writers take too, so a set another process
  // listed meanwhile stays listed.
  const Status updated = UpdateProfileString(
      path, kAnnotationSection, kNotesToViewKey,
      [&](std::string_view value) -> std::optional<std::string> {
        // Split from the value passed in, not from the text read above, which may be outdated by
        // now. The comparison is exact, so case and blanks count.
        const std::vector<std::string> names = SplitNoteSetNames(value);
        if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
        // The first name goes in without a comma, which would otherwise add an empty name to the
        // list.
        std::string listed =
            value.empty() ? std::string(name) : std::string(value) + "," + std::string(name);
        unwritable = !CheckProfileEntry(kAnnotationSection, kNotesToViewKey, listed).ok();
        return listed;
      });
  // Tested before the status, so that a name the profile format cannot hold is reported as such
  // and not as a failed write.
  if (unwritable) {
    *problem = QuotedText(name) + " cannot be written to " + std::string(kNotesToViewKey);
    return false;
  }
  if (!updated.ok()) {
    *problem = "cannot write the configuration " + QuotedText(path) + ": " + updated.message();
    return false;
  }
  return true;
}

}  // namespace vellix::cli
