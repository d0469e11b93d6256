// vellix undo: takes back the last change vellix made to a note, one change per call, walking back
// through the undo journal (host/undo_journal.h).
#include <CLI/CLI.hpp>
#include <string>

#include "commands/history_commands.h"
#include "commands/note_argument.h"
#include "host/note_history.h"
#include "host/undo_journal.h"

namespace vellix::cli {
namespace {

// "the add of", "the replacement of", ...
std::string ChangeNoun(const std::string& change) {
  // Turns the journal's word for a change into a noun for messages; whatever is not one of these
  // three, "undeleted" among them, reads as a restore.
  if (change == "added") return "add";
  if (change == "replaced") return "replacement";
  if (change == "deleted") return "delete";
  return "restore";
}

// Undoes entry on the note as it stands: the note must still be what the change left.
ExitStatus Undo(const JournalEntry& entry, const NoteSession& session,
                const CommandStreams& streams) {
  const NoteAddress address{entry.code, entry.ref};
  const NoteRead current = ReadNote(address);
  const bool found = current.lookup == NoteLookup::kFound;
  const bool deleted = entry.change == "deleted";
  // One refusal for the three places that can find the note different: the comparison with the
  // entry, an entry without a version, and the change itself.
  const auto changedSince = [&] {
    streams.err << "vellix undo: " << NoteName(address) << " was changed since; the "
                << ChangeNoun(entry.change) << " was not undone (" << NoteCommand("log", address)
                << " lists its versions)\n";
    return ExitStatus::kFailure;
  };
  // A lookup that is neither found nor kNoNote says nothing about the note's state, so it must not
  // be taken for an absent note; that would let the undo of a delete go ahead.
  if (current.lookup != NoteLookup::kNoNote && !found) {
    streams.err << "vellix undo: " << NoteName(address) << " cannot be read now\n";
    return ExitStatus::kFailure;
  }
  // After a delete the note must still be absent; after any other change it must be there with
  // exactly the text the entry recorded. An entry "replaced" with text "b" is refused when the
  // note now holds "c" or is gone.
  if (deleted ? found : !found || current.text != entry.text) return changedSince();
  // Called after the checks and before the first write, so a refused undo does not reach it.
  session.BeforeChange();
  VxNoteChange change = VX_CHANGE_FAILED;
  std::string said;
  if (entry.change == "added" || entry.change == "undeleted") {
    // The expected text goes along because the note may change between the read above and this
    // call; the answer is then VX_CHANGE_CHANGED_MEANWHILE.
    change = DeleteNoteIf(address, entry.text);
    said = "deleted it again (it stays in the trash)";
  } else {
    // Version 0 names no version to go back to, so there is nothing RestoreNote could be asked
    // for.
    if (entry.version == 0) return changedSince();
    // The last argument is the state expected now: nullopt for a deleted note, which has no text,
    // and otherwise the text the change left.
    change = RestoreNote(address, entry.version,
                         deleted ? std::nullopt : std::optional<std::string>(entry.text));
    said = deleted ? "brought it back" : "it holds the text it held before again";
  }
  if (change == VX_CHANGE_CHANGED_MEANWHILE) return changedSince();
  // Both outcomes count as success, since an undo may end in a saved text or in a delete.
  if (change != VX_CHANGE_SAVED && change != VX_CHANGE_DELETED) {
    streams.err << "vellix undo: " << NoteName(address) << " could not be changed back\n";
    return ExitStatus::kFailure;
  }
  ReportChange(
      streams, "undo",
      "Undid the " + ChangeNoun(entry.change) + " of " + NoteName(address) + ": " + said + ".\n");
  return ExitStatus::kSuccess;
}

}  // namespace

void AddUndoCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  CLI::App* undo = AddNoteSessionCommand(
      app, choice, global, "undo", "Undo the last change vellix made to a note",
      [](NoteSession& session, const CommandStreams& streams) {
        std::string problem;
        // nullopt has two meanings, told apart by problem: filled, the journal could not be used
        // and the command fails; empty, there is nothing left to undo.
        const std::optional<JournalEntry> last =
            TakeLastFromJournal(session.ConfigPath(), &problem);
        if (!last) {
          if (!problem.empty()) {
            streams.err << "vellix undo: " << problem << '\n';
            return ExitStatus::kFailure;
          }
          streams.err << "vellix undo: there is no change of vellix left to undo\n";
          return ExitStatus::kNothingFound;
        }
        return Undo(*last, session, streams);
      });
  undo->footer(
      "Examples:\n"
      "  vellix undo\n"
      "Each call undoes one change that add, edit, rm or restore made, the newest first, and says\n"
      "which; called again it walks further back. vellix keeps the last 100 changes in undo.jsonl\n"
      "beside its configuration file; the texts themselves lie in the notes' history. A note\n"
      "changed since by another command or program is left as it is.\n"
      "Exit status: 0 undone, 1 nothing left to undo, 2 usage error, 3 failure (the note was\n"
      "changed since).");
}

}  // namespace vellix::cli
