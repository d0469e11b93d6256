// The configuration file that vellix hands to INITDATABASE: the notes folder (section "Path", key
// "Notes") and the note sets to open (section "Annotation Files", key "NotesToView", names
// separated by commas). vellix reads it with the same profile-text functions as the library and
// changes only the list, keeping every other line and setting of the user's file.
#ifndef VELLIX_CLI_VELLIX_CONFIGURATION_H
#define VELLIX_CLI_VELLIX_CONFIGURATION_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

inline constexpr std::string_view kPathSection = "Path";
inline constexpr std::string_view kNotesKey = "Notes";
inline constexpr std::string_view kAnnotationSection = "Annotation Files";
inline constexpr std::string_view kNotesToViewKey = "NotesToView";

struct NoteSetConfiguration {
  std::string notesFolder;            // empty when the file names none
  std::vector<std::string> noteSets;  // the names of NotesToView, in order
};

// The names of a NotesToView value: split at every comma, blanks kept as part of a name; the
// empty value has none.
std::vector<std::string> SplitNoteSetNames(std::string_view value);

NoteSetConfiguration ReadNoteSetConfiguration(std::string_view text);

// The whole file; nullopt with *problem ("cannot read FILE: reason") when it cannot be read.
std::optional<std::string> ReadConfigurationText(const std::string& path, std::string* problem);

// Why name cannot be listed in NotesToView as it is: it is empty, holds a comma (the separator),
// starts or ends with a blank (the value loses the blanks around it), or holds a line end.
// nullopt when it can.
std::optional<std::string> NoteSetNameProblem(std::string_view name);

// Appends name to NotesToView in the file, unless it is listed already; every other line stays.
// false with *problem when the file cannot be read or written.
bool AddNoteSetToList(const std::string& path, std::string_view name, std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_VELLIX_CONFIGURATION_H
