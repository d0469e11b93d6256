// vellix restore-set NAME SNAPSHOT: a note set put back as a snapshot holds it, after a snapshot of
// the set as it is, so that the restore is undone by restoring that one.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <memory>

#include "commands/snapshot_commands.h"
#include "config/vellix_configuration.h"
#include "host/note_session.h"
#include "host/note_sets.h"
#include "host/note_snapshots.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The struct of the same name in restore_command.cc is a different type; both sit in unnamed
// namespaces, so they do not clash.
struct RestoreOptions {
  std::string name;
  std::string snapshot;
};

// stat follows symbolic links, so a link to a regular file counts as one. A path that cannot be
// examined counts as no file, and IsFolder treats it likewise.
bool IsFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The snapshot's copy of the set: "latest" (the newest snapshot that holds the set), the name of
// a snapshot folder (as vellix backups lists it), a folder that holds a copy named as the set, or
// a copy itself. nullopt when there is none.
std::optional<std::string> CopyOf(const NoteSession& session, const std::string& name,
                                  const std::string& snapshot) {
  const std::string folder =
      session.Configuration().notesFolder + "/" + std::string(kSnapshotsFolderName);
  if (snapshot == "latest") {
    // Takes the first snapshot in the list's order that has a file of this name, so newer
    // snapshots without the set are passed over.
    for (const SnapshotFolder& each : ListSnapshots(folder)) {
      if (IsFile(each.path + "/" + name)) return each.path + "/" + name;
    }
    // "latest" is never tried as a path; a folder of that name has to be given in another form,
    // such as ./latest.
    return std::nullopt;
  }
  // The snapshots folder is searched before the path as typed, so a snapshot's name wins over a
  // folder of the same name in the working directory. If that snapshot lacks the set, the typed
  // path still gets its turn.
  for (const std::string& place : {folder + "/" + snapshot, snapshot}) {
    if (IsFolder(place) && IsFile(place + "/" + name)) return place + "/" + name;
    // Only the path as typed may be the copy itself; a plain file lying directly in the snapshots
    // folder is not taken by its bare name.
    if (place == snapshot && IsFile(place)) return place;
  }
  return std::nullopt;
}

ExitStatus RunRestoreSet(const RestoreOptions& options, NoteSession& session,
                         const CommandStreams& streams) {
  // The copy has to be settled before SnapshotBeforeChange runs. That snapshot becomes the newest
  // one holding the set, so "latest" looked up afterwards would find it and restore the set to
  // what it already holds.
  const std::optional<std::string> copy = CopyOf(session, options.name, options.snapshot);
  if (!copy) {
    streams.err << "vellix restore-set: no snapshot " << QuotedText(options.snapshot)
                << " holds a copy of " << QuotedText(options.name)
                << " (vellix backups lists the snapshots)\n";
    return ExitStatus::kNothingFound;
  }
  if (session.IsLocked(options.name)) return ExitStatus::kFailure;  // the session has said so
  session.BeforeChange();
  const std::string name = PrintableText(options.name);
  // Recorded before MakeNoteSet can create the file; the choice of message at the end depends on
  // the state found here.
  const bool exists = IsFile(session.NoteSetPath(options.name));
  std::string before;
  if (exists) {
    // Without this snapshot the restore could not be undone, so its failure ends the command
    // before the set's file is touched. before receives the snapshot's path for the closing
    // message.
    if (!SnapshotBeforeChange("restore-set", session, options.name, kBeforeRestoreSuffix, &before))
      return ExitStatus::kFailure;
  } else if (MakeNoteSet(options.name, std::nullopt).result == VX_SET_NOT_MADE) {
    // A set deleted since: a new, empty note set, made and listed, takes the copy.
    streams.err << "vellix restore-set: the note set " << QuotedText(options.name)
                << " could not be made anew; nothing was restored\n";
    return ExitStatus::kFailure;
  }
  // The copy's path goes to the library, which writes the set; nothing here replaces the file
  // directly.
  if (VxRestoreNoteFile(options.name.c_str(), copy->c_str()) != VX_DONE) {
    streams.err << "vellix restore-set: " << QuotedText(options.name)
                << " was not restored; it is as it was\n";
    return ExitStatus::kFailure;
  }
  std::string problem;
  // The set may have a file and still be missing from the list, so the listing is checked after
  // the copy is in. A failure here does not take the copy back: the notes stay restored, and the
  // message says so although the status is a failure.
  if (!IsListed(session, options.name) &&
      !AddNoteSetToList(session.ConfigPath(), options.name, &problem)) {
    streams.err << "vellix restore-set: " << QuotedText(options.name)
                << " was restored but could not be listed: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // A set made anew had no earlier content, so no snapshot was taken, before is empty and there is
  // no undo to offer.
  if (!exists) {
    ReportChange(streams, "restore-set",
                 "Brought back the note set " + name + " from " + PrintableText(*copy) + ".\n");
    return ExitStatus::kSuccess;
  }
  // Keeps what follows the last slash, so a path ending in /A/B gives B, the form that CopyOf
  // looks up in the snapshots folder. Without a slash, rfind gives npos, adding 1 wraps it to 0
  // and the whole text is kept.
  const std::string undo = before.substr(before.rfind('/') + 1);
  ReportChange(streams, "restore-set",
               "Restored the note set " + name + " from " + PrintableText(*copy) +
                   ". What it held before is in the snapshot " + PrintableText(undo) +
                   ": vellix restore-set " + name + " " + PrintableText(undo) + " undoes this.\n");
  return ExitStatus::kSuccess;
}

}  // namespace

void AddRestoreSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Held by the callback as well, since the parse fills it after this function returns.
  const auto options = std::make_shared<RestoreOptions>();
  CLI::App* restore = AddNoteSessionCommand(
      app, choice, global, "restore-set",
      "Put a note set back as a snapshot holds it, after a snapshot of it as it is",
      [options](NoteSession& session, const CommandStreams& streams) {
        return RunRestoreSet(*options, session, streams);
      });
  // The name has no check against the list, because a set that was deleted and is no longer listed
  // can still be brought back.
  restore->add_option("NAME", options->name, "The file name of the set")->required();
  restore
      ->add_option("SNAPSHOT", options->snapshot,
                   "latest, a snapshot as vellix backups names it, a folder holding a copy "
                   "named NAME, or the copy itself")
      ->required();
  restore->footer(
      "Examples:\n"
      "  vellix restore-set MyNotes latest     as the newest snapshot of MyNotes holds it\n"
      "  vellix restore-set MyNotes latest     undoes that: the newest is the one it took\n"
      "The set is first copied as it is into a snapshot of the kind 'before restore', whose\n"
      "name the command prints; restoring that one undoes the restore. The copy is put into the\n"
      "set's file through the library, in one transaction in the file's turn among the writers\n"
      "of every program that uses the library, so a program that has the set open sees the\n"
      "restored notes at its next read. A deleted set is made again and listed.\n"
      "Exit status: 0 restored, 1 no such snapshot of the set, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
