// vellix backup [FOLDER]: a snapshot of every open note set.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "commands/snapshot_commands.h"
#include "host/note_session.h"
#include "host/note_snapshots.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {

void AddSnapshotCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  AddBackupCommand(app, choice, global);
  AddBackupsCommand(app, choice, global);
  AddRestoreSetCommand(app, choice, global);
  AddRenameCommand(app, choice, global);
  AddDeleteSetCommand(app, choice, global);
}

// Looks only at the configuration's list, by exact name with case counted; it does not ask the
// session whether the set is open.
bool IsListed(const NoteSession& session, const std::string& name) {
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  return std::find(listed.begin(), listed.end(), name) != listed.end();
}

// Call it before the change itself: on false the user has already been told that nothing was
// changed, so the caller must stop there. The path goes to *taken only on success.
bool SnapshotBeforeChange(const char* command, const NoteSession& session, const std::string& name,
                          std::string_view suffix, std::string* taken) {
  std::string problem;
  const std::optional<std::string> path = TakeSnapshot(session, {name}, suffix, &problem);
  // A path that comes with a problem is refused too. RunBackup is more lenient: it reports such a
  // snapshot as taken and then the problem.
  if (!path || !problem.empty()) {
    session.Streams().err << "vellix " << command << ": the snapshot of " << QuotedText(name)
                          << " that keeps it as it is could not be taken (" << problem
                          << "); nothing was changed\n";
    return false;
  }
  *taken = *path;
  return true;
}

namespace {

ExitStatus RunBackup(const std::string& folder, NoteSession& session,
                     const CommandStreams& streams) {
  const std::vector<std::string> sets = SetsToSnapshot(session);
  if (sets.empty()) {
    streams.err << "vellix backup: there is no open note set to copy (vellix sets lists them)\n";
    return ExitStatus::kNothingFound;
  }
  std::string problem;
  std::optional<std::string> taken;
  // Without FOLDER, TakeSnapshot returns the path it used; with one, TakeSnapshotInto returns only
  // success, so the typed folder itself becomes the path. When either fails, taken stays empty.
  if (folder.empty()) {
    taken = TakeSnapshot(session, sets, "", &problem);
  } else if (TakeSnapshotInto(folder, sets, &problem)) {
    taken = folder;
  }
  if (!taken) {
    streams.err << "vellix backup: " << problem << "; no snapshot was taken\n";
    return ExitStatus::kFailure;
  }
  std::string names;
  for (const std::string& name : sets) names += (names.empty() ? "" : ", ") + PrintableText(name);
  ReportChange(streams, "backup",
               "Took a snapshot of " + names + " in " + PrintableText(*taken) + ".\n");
  // The snapshot exists and was reported above; the failure status tells a script that something
  // still went wrong.
  if (!problem.empty()) {
    streams.err << "vellix backup: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // Locked sets make the status a failure even when no problem came up, which is the footer's exit
  // status 3.
  return session.LockedSets().empty() ? ExitStatus::kSuccess : ExitStatus::kFailure;
}

}  // namespace

void AddBackupCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // The parser writes into this string and the command reads it after this function has returned,
  // so the lambda holds a share in it; a local string would be gone by then.
  const auto folder = std::make_shared<std::string>();
  CLI::App* backup =
      AddNoteSessionCommand(app, choice, global, "backup", "Take a snapshot of every open note set",
                            [folder](NoteSession& session, const CommandStreams& streams) {
                              return RunBackup(*folder, session, streams);
                            });
  // Not required, so leaving it out keeps the string empty, which RunBackup takes as the default
  // place.
  backup->add_option("FOLDER", *folder,
                     "Where the copies go, one file per set, made when missing (default: a new "
                     "folder named by the time in the snapshots folder of the notes folder)");
  backup->footer(
      "Examples:\n"
      "  vellix backup           snapshots/2026-12-31T194500Z/ in the notes folder\n"
      "  vellix backups          lists the snapshots\n"
      "Each copy is whole or not there: it is written under a hidden name, synced and then\n"
      "named, and a set another program writes meanwhile is copied as one committed state. The\n"
      "copies are note files, private to you (0600); vellix restore-set puts one back. vellix\n"
      "also takes one of every set before its first change of a day (vellix backups --help).\n"
      "Exit status: 0 taken, 1 no open set, 2 usage error, 3 failure (a set was not copied).");
}

}  // namespace vellix::cli
