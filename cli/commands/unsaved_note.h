// The text of a note that could not be saved, kept in a file of its own so that nothing the user
// typed is lost.
#ifndef VELLIX_CLI_COMMANDS_UNSAVED_NOTE_H
#define VELLIX_CLI_COMMANDS_UNSAVED_NOTE_H

#include <optional>
#include <string>
#include <string_view>

namespace vellix::cli {

// Writes text to a new file note-XXXXXX.txt, readable by the user alone, in the folder "unsaved"
// beside the configuration file (made when missing); its path, or nullopt with *problem when it
// cannot be written ("\"FOLDER\" cannot take the text (the system's words)").
std::optional<std::string> KeepUnsavedNote(std::string_view text, const std::string& configPath,
                                           std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_UNSAVED_NOTE_H
