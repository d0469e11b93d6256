// The configuration file that vellix hands to INITDATABASE: the notes folder (kNotesFolderEntry)
// and the note sets to open (kNotesToViewEntry, names separated by commas). vellix reads and
// writes it with the same code as the library (platform/configuration_entries.h, profile_text.h,
// whole_file.h) and changes only the list, keeping every other line and setting of the user's
// file.
#ifndef VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H
#define VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/configuration_entries.h"

namespace vellix::cli {

struct NoteSetConfiguration {
  std::string notesFolder;            // empty when the file names none
  std::vector<std::string> noteSets;  // the names of NotesToView, in order
  // vellix's own settings, in the section [vellix] (kVellixSection), which the library does not
  // read: the note set a command uses when none is named (empty: the set the first run made),
  // and the Bible text (a module's name) that --text shows when it names none.
  std::string defaultSet;
  std::string bibleText;
};

// vellix's own section of the configuration and its entries.
inline constexpr std::string_view kVellixSection = "vellix";
inline constexpr std::string_view kDefaultSetKey = "DefaultSet";
inline constexpr std::string_view kBibleTextKey = "BibleText";

// Sets an entry of [vellix] to value under the configuration's lock, every other line kept.
// false with *problem when the file cannot be read or written, or value cannot be an entry's.
bool SetVellixSetting(const std::string& path, std::string_view key, const std::string& value,
                      std::string* problem);

NoteSetConfiguration ReadNoteSetConfiguration(std::string_view text);

// The whole file; nullopt with *problem ("cannot read FILE: reason") when it cannot be read.
std::optional<std::string> ReadConfigurationText(const std::string& path, std::string* problem);

// "cannot write the configuration "PATH": " and why, for a write of it that failed: the
// failure's own words, which name the file that failed, be it the configuration (or the file a
// link at path leads to), the new file made beside it or its lock file ("cannot open the lock
// file PATH.lock: Permission denied"), with every control byte escaped.
std::string ConfigurationWriteProblem(const std::string& path, const Status& failure);

// Why name cannot be listed in NotesToView as it is: it is empty, holds a comma (the separator),
// starts or ends with a blank (the value loses the blanks around it), or holds a line end.
// nullopt when it can.
std::optional<std::string> NoteSetNameProblem(std::string_view name);

// Changes the names of NotesToView in the file as it stands, under the configuration's lock, and
// writes the list back when change changed it; every other line stays. change may run twice (once
// before the lock is taken), so it gives its result from the names alone. false with *problem
// when the file cannot be read or written, or the list would not be a sound value.
bool UpdateNoteSetList(const std::string& path,
                       const std::function<void(std::vector<std::string>& names)>& change,
                       std::string* problem);

// Appends name to NotesToView unless it is listed already.
bool AddNoteSetToList(const std::string& path, std::string_view name, std::string* problem);

// Takes name out of NotesToView; unlisting a name that is not listed changes nothing.
bool RemoveNoteSetFromList(const std::string& path, std::string_view name, std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_CONFIG_VELLIX_CONFIGURATION_H
