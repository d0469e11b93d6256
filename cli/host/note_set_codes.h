// The codes of note sets as vellix gives and matches them: three ASCII letters or digits, unique
// among the open sets without regard to case, and typed in any case.
#ifndef VELLIX_CLI_HOST_NOTE_SET_CODES_H
#define VELLIX_CLI_HOST_NOTE_SET_CODES_H

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/note_sets.h"

namespace vellix::cli {

// Why code is not one vellix gives a set: not three letters or digits of ASCII (a blank, half a
// UTF-8 character, five letters); nullopt when it is one.
std::optional<std::string> CodeProblem(std::string_view code);

// The letters of text upper-cased (ASCII only).
std::string UpperCased(std::string_view text);

// The summary with its code (between its first two "~") replaced by code; a summary without
// one becomes that of a set of the user's, ^^~CODE~@@<0<>0>.
std::string SummaryWithCode(std::string_view summary, std::string_view code);

// The open set's code a typed code or name stands for: the code itself when a set that requests
// reach has it, else the one such code that differs from it in case alone, else the code of the
// set of that name (as it is, else in any case). nullopt with *problem
// ("no open note set has the code ...", with a "did you mean" when one is near, and the locked
// sets, whose codes are not known).
std::optional<std::string> OpenSetCode(std::string_view typed,
                                       const std::vector<NoteSetSummary>& sets,
                                       std::string* problem);

// For a code no open set has: "; the set \"NAME\" is locked by another program, so its code cannot
// be read" for each locked set; empty when none is.
std::string LockedSetsText(const std::vector<NoteSetSummary>& sets);

// The sets listed after the first one with the same code: requests never reach them.
std::vector<const NoteSetSummary*> SetsBehindTheirCode(const std::vector<NoteSetSummary>& sets);

// The name of the set that requests with each code reach: the first listed with it.
std::map<std::string, std::string> SetNamesByCode(const std::vector<NoteSetSummary>& sets);

// A set listed after another with the same code is reached by no request, and a note of it that a
// search finds would be read from the other set: tells err, under the command's name, of each
// such set (of the code alone, when one is given) that its notes are left out. true when it told
// of one.
bool WarnOfSharedCodes(const char* command, const std::vector<NoteSetSummary>& sets,
                       const std::optional<std::string>& code, std::ostream& err);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_NOTE_SET_CODES_H
