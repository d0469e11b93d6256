// Which note set a word on the command line names: an open set by its code (in any case) or by
// its name, and, for a word no open set answers to, the closed set it names with the command that
// opens it. The default set, used when a command names none.
#ifndef VELLIX_CLI_HOST_SET_CHOICE_H
#define VELLIX_CLI_HOST_SET_CHOICE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/note_session.h"
#include "host/note_sets.h"

namespace vellix::cli {

// The files of the notes folder the configuration does not list (a journal beside a set aside),
// sorted: closed sets, sets a create that was stopped left behind, or files put there by hand.
std::vector<std::string> UnlistedNoteFiles(const NoteSession& session);

// The set of sets that typed names by its code or its name (OpenSetCode); nullopt with *problem
// (OpenSetCode's, and "; the set "Sermons" is closed (vellix open Sermons opens it)" when a set of
// the notes folder that is not open has that name or code).
std::optional<NoteSetSummary> ChooseOpenSet(std::string_view typed,
                                            const std::vector<NoteSetSummary>& sets,
                                            const NoteSession& session, std::string* problem);

// The name of a set of the notes folder that is not open whose name (in any case) or code is
// typed; nullopt when there is none.
std::optional<std::string> ClosedSetNamed(std::string_view typed, const NoteSession& session);

// The name of the default set: the configuration's DefaultSet, else the set the first run made.
std::string DefaultSetName(const NoteSession& session);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_SET_CHOICE_H
