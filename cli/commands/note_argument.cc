/*
 * Turns a note's address, text and dates into printable messages, records changes for undo and
 * asks for confirmation. NoteDatesLine gets its times from DatesOfNote, which looks the note up by
 * its passage and code. RecordForUndo reads the history the change has just written, so it has to
 * run after the change and before another one to the same note. No state is kept here between
 * calls.
 */
#include "commands/note_argument.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "host/note_history.h"
#include "host/note_set_codes.h"
#include "host/passage_notes.h"
#include "passages/people_text.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {

std::string NoteName(const NoteAddress& address) {
  return "the note on " + PeopleText(address.passage) + " in " + PrintableText(address.code);
}

// Uses the passage as the address holds it, not the PeopleText form that messages show.
std::string NoteCommand(const char* command, const NoteAddress& address) {
  return std::string("vellix ") + command + " " + PrintableText(address.code) + " '" +
         address.passage + "'";
}

std::string PrintableLines(const std::string& text) {
  std::string lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last line may lack a line end: find then gives npos, min turns it into the size, and at
    // moves past the end. Both "a" and "a\n" give "a\n".
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines += PrintableText(text.substr(at, end - at)) + '\n';
    at = end + 1;
  }
  return lines.empty() ? "\n" : lines;
}

std::string FirstLine(const std::string& text) {
  return PrintableText(text.substr(0, text.find('\n')));
}

// The entry is taken by value because its version is filled in here.
void RecordForUndo(const NoteSession& session, JournalEntry entry, const CommandStreams& streams) {
  // The entry the change just wrote holds what it replaced: the version after the note's text,
  // or, after a delete, the first.
  if (entry.change != "added" && entry.change != "undeleted") {
    const std::optional<std::vector<NoteVersionRead>> versions =
        NoteVersions({entry.code, entry.ref});
    const std::size_t at = entry.change == "deleted" ? 0 : 1;
    // When the history cannot be read or is too short, the version the caller gave stays.
    if (versions && versions->size() > at) entry.version = (*versions)[at].version;
  }
  std::string problem;
  if (!AppendToJournal(session.ConfigPath(), entry, &problem)) {
    streams.err << "vellix: the change cannot be undone with vellix undo: " << problem << '\n';
  }
}

NoteDates DatesOfNote(const NoteAddress& address) {
  NoteDates dates;
  if (const std::optional<PassageNotes> found = NotesOfPassage(address.passage, address.code, 0)) {
    for (const PassageNote& note : found->notes) {
      // The lookup also returns notes that only overlap the passage: for Genesis 1:1 also one on
      // Genesis 1:1-5. Only an exact match of reference and code counts.
      if (note.ref == address.passage && note.code == address.code) {
        dates = {note.made, note.changed};
      }
    }
  }
  return dates;
}

std::string NoteDatesLine(const NoteAddress& address) {
  const auto [made, changed] = DatesOfNote(address);
  const auto time = [](std::int64_t t) {
    return t == 0 ? std::string("unknown") : ChangeTimeText(t);
  };
  return address.passage + " in " + PrintableText(address.code) + ", made " + time(made) +
         ", changed " + time(changed);
}

bool Confirmed(const std::string& question, bool yes, const CommandStreams& streams) {
  if (yes || !IsTerminal(STDIN_FILENO)) return true;
  streams.err << question << " [y/N] " << std::flush;
  std::string answer;
  // End of input counts as no. The line end is written because the user has not typed one.
  if (!std::getline(std::cin, answer)) {
    streams.err << '\n';
    return false;
  }
  // Anything else, an empty line or "YES" included, is a no.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

}  // namespace vellix::cli
