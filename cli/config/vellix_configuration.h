// The configuration file that vellix hands to INITDATABASE: the notes folder (kNotesFolderEntry)
// and the note sets to open (kNotesToViewEntry, names separated by commas). vellix reads and
// writes it with the same code as the library (platform/configuration_entries.h, profile_text.h,
// whole_file.h) and changes only the list, keeping every other line and setting of the user's
// file.
#ifndef VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H
#define VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/configuration_entries.h"

namespace vellix::cli {

struct NoteSetConfiguration {
  std::string notesFolder;            // empty when the file names none
  std::vector<std::string> noteSets;  // the names of NotesToView, in order
};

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

// The NotesToView value of the file as it stands; nullopt with *problem when it cannot be read.
std::optional<std::string> ReadNoteSetListValue(const std::string& path, std::string* problem);

// Replaces the NotesToView value of the file with value (names joined by commas); every other line
// stays. false with *problem when the file cannot be read or written.
bool WriteNoteSetListValue(const std::string& path, const std::string& value, std::string* problem);

// Takes name out of NotesToView; false with *problem when the file cannot be read or written.
// Unlisting a name that is not listed changes nothing.
bool RemoveNoteSetFromList(const std::string& path, std::string_view name, std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H
