// The words of a command on one note, [SET] REF [TEXT], read in the order typed: SET is a set's
// code (in any case) or name, and may be left out when REF comes first (the default set); REF is
// the longest run of words after it that reads as one reference (an unquoted "Rom 8" is two
// words); TEXT, for add, is the one word after it.
#ifndef VELLIX_CLI_COMMANDS_NOTE_WORDS_H
#define VELLIX_CLI_COMMANDS_NOTE_WORDS_H

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/note_address.h"
#include "host/note_session.h"
#include "process/command_choice.h"

namespace vellix::cli {

struct NoteWords {
  NoteAddress address;
  std::string setName;              // the name of the set address.code reaches
  std::optional<std::string> text;  // the TEXT word, for a command that takes one
};

// Adds the SET and REF arguments of a command on one note, and lets the words after them through
// (GlobalOptions::moreWords), so that an unquoted reference reaches TypedNoteWords whole.
void AddNoteWordArguments(CLI::App& command, std::optional<std::string>& set,
                          std::optional<std::string>& ref);

// The words CLI11 filled into the named arguments, then the ones after them, in the order typed.
std::vector<std::string> TypedNoteWords(const std::vector<std::optional<std::string>>& named,
                                        const GlobalOptions& global);

// Reads words as [SET] REF [TEXT] (TEXT only when takesText), showing on standard error how the
// reference was read; nullopt after telling standard error why not, *status then kUsage (no
// reference, words left over), kFailure (no open set answers to SET) or kNothingFound (REF names
// no passage, or more than one).
std::optional<NoteWords> ReadNoteWords(const char* command, const std::vector<std::string>& words,
                                       bool takesText, const NoteSession& session,
                                       const CommandStreams& streams, ExitStatus* status);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_NOTE_WORDS_H
