// What the commands on one note (add, show, edit, rm, log, restore) share: the note's name in
// messages, the commands that name it again, its dates, the undo journal and the question rm asks.
#ifndef VELLIX_CLI_COMMANDS_NOTE_ARGUMENT_H
#define VELLIX_CLI_COMMANDS_NOTE_ARGUMENT_H

#include <cstdint>
#include <optional>
#include <string>

#include "host/note_address.h"
#include "host/note_session.h"
#include "host/undo_journal.h"
#include "process/command_choice.h"

namespace vellix::cli {

// "the note on Genesis 1:1-5 in MYN"
std::string NoteName(const NoteAddress& address);
// The command that names the note again, with the reference quoted for a shell:
// "vellix log MYN 'Genesis 1:1-5'".
std::string NoteCommand(const char* command, const NoteAddress& address);
// The text with each line made printable (PrintableText) and a line end at its end.
std::string PrintableLines(const std::string& text);
// The first line of a text, for a list.
std::string FirstLine(const std::string& text);

// Adds the change to the undo journal; a journal that cannot be written is said on standard error
// (the change stands).
void RecordForUndo(const NoteSession& session, JournalEntry entry, const CommandStreams& streams);

// When the note was made and last changed, seconds since 1970 UTC; 0 where its history does not
// tell.
struct NoteDates {
  std::int64_t made = 0;
  std::int64_t changed = 0;
};
NoteDates DatesOfNote(const NoteAddress& address);

// "Genesis 1:1 in MYN, made 2026-12-31 19:50 UTC, changed 2026-12-31 20:01 UTC", each time
// "unknown" where the note's history does not tell.
std::string NoteDatesLine(const NoteAddress& address);

// On a terminal, asks question on standard error and reads the answer from standard input: true
// for y or yes. Without a terminal, or with yes given (--yes), true at once.
bool Confirmed(const std::string& question, bool yes, const CommandStreams& streams);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_NOTE_ARGUMENT_H
