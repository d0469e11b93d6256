// vellix delete-set NAME: a note set taken out of the configuration and its file removed, after a
// snapshot of it from which restore-set brings it back.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>

#include "commands/snapshot_commands.h"
#include "config/vellix_configuration.h"
#include "host/note_session.h"
#include "host/note_snapshots.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Each step waits for the one before it to succeed: the checks, the snapshot, the list entry, and
// the file last. A return before the unlink leaves the file where it was.
ExitStatus RunDeleteSet(const std::string& name, NoteSession& session,
                        const CommandStreams& streams) {
  const std::vector<std::string>& missing = session.MissingSets();
  // A set that is listed but whose file is missing is refused like an unlisted one.
  if (!IsListed(session, name) ||
      std::find(missing.begin(), missing.end(), name) != missing.end()) {
    streams.err << "vellix delete-set: the configuration lists no note set " << QuotedText(name)
                << " whose file is there (vellix sets lists them)\n";
    return ExitStatus::kNothingFound;
  }
  if (session.IsLocked(name)) return ExitStatus::kFailure;  // the session has said so
  std::string snapshot;
  // Fills snapshot with the path the undo hint below is made from. If this fails, the command
  // stops with the list and the file unchanged.
  if (!SnapshotBeforeChange("delete-set", session, name, kBeforeDeleteSuffix, &snapshot)) {
    return ExitStatus::kFailure;
  }
  std::string problem;
  // The list entry goes before the file. The other order could leave the configuration naming a
  // file that is gone.
  if (!RemoveNoteSetFromList(session.ConfigPath(), name, &problem)) {
    streams.err << "vellix delete-set: " << problem << "; nothing was deleted\n";
    return ExitStatus::kFailure;
  }
  const std::string path = session.NoteSetPath(name);
  const std::string printable = PrintableText(name);
  // Keeps only the file name: "/a/b/c" gives "c". Without a slash, rfind gives npos, npos + 1
  // wraps to 0, and the whole text stays.
  const std::string undo = snapshot.substr(snapshot.rfind('/') + 1);
  // A file already gone (ENOENT) counts as deleted. After any other error the set stays unlisted,
  // and the message names the file left behind.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    streams.err << "vellix delete-set: " << QuotedText(name)
                << " is no longer listed, but its file " << QuotedText(path)
                << " could not be removed: " << std::strerror(errno) << '\n';
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "delete-set",
               "Deleted the note set " + printable + ". A snapshot of it is kept in " +
                   PrintableText(undo) + ": vellix restore-set " + printable + " " +
                   PrintableText(undo) + " brings it back.\n");
  return ExitStatus::kSuccess;
}

}  // namespace

void AddDeleteSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // CLI11 fills this string when it parses, after this function has returned. The callback's copy
  // of the pointer keeps it alive until then.
  const auto name = std::make_shared<std::string>();
  CLI::App* deleteSet = AddNoteSessionCommand(
      app, choice, global, "delete-set",
      "Delete a note set: a snapshot of it first, then its file and its place in the list",
      [name](NoteSession& session, const CommandStreams& streams) {
        return RunDeleteSet(*name, session, streams);
      });
  deleteSet->add_option("NAME", *name, "The file name of the set as it is listed")->required();
  deleteSet->footer(
      "Examples:\n"
      "  vellix delete-set MyNotes             prints the snapshot that keeps it\n"
      "  vellix restore-set MyNotes latest     brings it back\n"
      "The snapshot is of the kind 'before delete' (vellix backups lists it); it stays until you\n"
      "remove it. vellix close unlists a set and keeps its file.\n"
      "Exit status: 0 deleted, 1 no such listed set, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
