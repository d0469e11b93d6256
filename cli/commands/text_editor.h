// The user's editor on a note: $VISUAL or $EDITOR run on a temporary file, as a command of its own
// (split on blanks, never through a shell), with the terminal vellix has.
#ifndef VELLIX_CLI_COMMANDS_TEXT_EDITOR_H
#define VELLIX_CLI_COMMANDS_TEXT_EDITOR_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/environment.h"

namespace vellix::cli {

// The editor's program and arguments: $VISUAL, else $EDITOR, split at spaces and tabs, or vi when
// both are unset or blank. The file's name is added as the last argument.
std::vector<std::string> EditorCommand(const EnvironmentLookup& environment);

// A note's text as the file an editor gets, and back: a text that is not empty gets a line end
// after it, and one line end at the end of the file is taken off again, so an editor that ends
// every file with a line end changes nothing.
std::string FileTextOfNote(std::string_view note);
std::string NoteOfFileText(std::string_view fileText);

// Runs the editor on a file holding FileTextOfNote(note), in a fresh folder that only the user can
// enter ($TMPDIR, else /tmp), and returns NoteOfFileText of what the editor left. Its standard
// input is the terminal when vellix's is none. The file and its
// folder are removed afterwards. Ctrl-C goes to the editor alone while it runs. nullopt with
// *problem when the editor cannot be started or does not end with status 0.
std::optional<std::string> EditNote(std::string_view note, const EnvironmentLookup& environment,
                                    std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_TEXT_EDITOR_H
