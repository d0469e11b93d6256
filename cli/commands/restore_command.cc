// vellix restore [SET] REF [VERSION]: a version of a note's history saved again, a deleted note
// brought back.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/history_commands.h"
#include "commands/note_argument.h"
#include "commands/note_words.h"
#include "host/note_history.h"
#include "text/decimal_number.h"
#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

// Optional fields tell an argument that was not given from one given as an empty text.
struct RestoreOptions {
  std::optional<std::string> set;  // SET, REF and VERSION as CLI11 filled them; ReadNoteWords
  std::optional<std::string> ref;  // reads them with the words after them, in the order typed
  std::optional<std::string> version;
};

// Settles the address and version, reads the note and its history, and saves the chosen version
// only if the note still holds the text read here.
ExitStatus RunRestore(const RestoreOptions& options, const GlobalOptions& global,
                      NoteSession& session, const CommandStreams& streams) {
  // The status to return if ReadNoteWords gives nothing; it gets a pointer to this and can put
  // another in its place.
  ExitStatus refused = ExitStatus::kNothingFound;
  const std::optional<NoteWords> words =
      ReadNoteWords("restore", TypedNoteWords({options.set, options.ref, options.version}, global),
                    true, session, streams, &refused);
  if (!words) return refused;
  const NoteAddress* address = &words->address;
  // VERSION: the version's number as vellix log shows it; none, the one before the note's text.
  std::size_t version = 0;
  // Whatever text follows the address is taken as the version, so the whole of it has to parse as
  // a number.
  if (words->text) {
    const std::optional<std::uint64_t> number = ParseDecimal(*words->text);
    // Zero is refused because versions count from 1, and because version keeps 0 to mean that no
    // number was given.
    if (!number || *number == 0) {
      streams.err << "vellix restore: VERSION " << QuotedText(*words->text)
                  << " is no version number; " << NoteCommand("log", *address)
                  << " lists the versions\n";
      return ExitStatus::kUsage;
    }
    version = *number;
  }
  const NoteRead current = ReadNote(*address);
  // A missing note is accepted, since a deleted one can be brought back from its history; any
  // other outcome than these two stops the command.
  if (current.lookup != NoteLookup::kFound && current.lookup != NoteLookup::kNoNote) {
    streams.err << "vellix restore: " << NoteName(*address) << " cannot be read\n";
    return ExitStatus::kFailure;
  }
  const std::optional<std::vector<NoteVersionRead>> versions = NoteVersions(*address);
  if (!versions) return ExitStatus::kFailure;
  const bool found = current.lookup == NoteLookup::kFound;
  // Without a number: the text before the note's own, or the text a delete removed.
  const std::size_t number = version != 0 ? version : found ? 2 : 1;
  // number is a position counted from 1, so the entry is at number - 1, and the size is tested
  // first to keep the index in range. An entry whose version field is 0 is the text the note holds
  // now, so there is nothing to restore. A note with a single entry and no VERSION gives number 2,
  // greater than size 1, and is told it has no version 2.
  if (number > versions->size() || (*versions)[number - 1].version == 0) {
    streams.err << "vellix restore: " << NoteName(*address)
                << (number > versions->size()
                        ? " has no version " + std::to_string(number)
                        : std::string(" holds version ") + std::to_string(number) + " now")
                << "; " << NoteCommand("log", *address) << " lists its versions\n";
    return ExitStatus::kNothingFound;
  }
  // Two numberings meet here: number is the position shown to the user, while chosen.version is
  // the value RestoreNote takes.
  const NoteVersionRead& chosen = (*versions)[number - 1];
  session.BeforeChange();
  // The last argument is the state the restore expects: the text read above, or nullopt for a note
  // that was absent. It must come from that earlier read; reading afresh here would hide a change
  // made since.
  const VxNoteChange change = RestoreNote(
      *address, chosen.version, found ? std::optional<std::string>(current.text) : std::nullopt);
  // Told apart from the other failures because here the note holds someone else's newer text, and
  // the user can look at it and try again.
  if (change == VX_CHANGE_CHANGED_MEANWHILE) {
    streams.err << "vellix restore: another command changed " << NoteName(*address)
                << " meanwhile; it was left as it is\n";
    return ExitStatus::kFailure;
  }
  if (change != VX_CHANGE_SAVED) {
    streams.err << "vellix restore: " << NoteName(*address) << " was not restored\n";
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "restore",
               "Restored " + NoteName(*address) + " to version " + std::to_string(number) + " (" +
                   ChangeTimeText(chosen.time) + ")" +
                   (found ? "; the text it replaced is kept" : "") + ".\n");
  // Reached only after a save, so a refused restore adds no undo record. The record carries the
  // text now in the note and tells a restored note from an undeleted one.
  RecordForUndo(session,
                {address->code, address->passage, found ? "restored" : "undeleted", chosen.text},
                streams);
  return ExitStatus::kSuccess;
}

}  // namespace

// The callback shares ownership of options but holds global by reference, so global has to outlive
// the command's run.
void AddRestoreCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto options = std::make_shared<RestoreOptions>();
  CLI::App* restore = AddNoteSessionCommand(
      app, choice, global, "restore",
      "Save a version of a note's history again, or bring a deleted note back",
      [options, &global](NoteSession& session, const CommandStreams& streams) {
        return RunRestore(*options, global, session, streams);
      });
  // Binds the first two arguments; VERSION is added after them because CLI11 fills positional
  // arguments in the order they were added.
  AddNoteWordArguments(*restore, options->set, options->ref);
  restore->add_option("VERSION", options->version,
                      "The version's number as vellix log shows it (default: the one before the "
                      "note's text; for a deleted note, the text it held)");
  restore->footer(
      "Examples:\n"
      "  vellix restore MYN 'Gen 1:1' 2\n"
      "  vellix restore MYN 'Ps 23'\n"
      "The note is saved only if no other command changed it since vellix read it, and the text\n"
      "it replaces stays in its history.\n"
      "Exit status: 0 restored, 1 no such version or REF names no passage, 2 usage error,\n"
      "3 failure.");
}

}  // namespace vellix::cli
