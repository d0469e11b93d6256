// vellix rename NAME NEW-NAME: a note set's file renamed and its name in the configuration with it;
// its code, which its summary record holds, stays.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "commands/snapshot_commands.h"
#include "config/vellix_configuration.h"
#include "host/note_session.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Both are names of note sets, not paths; RunRename turns them into paths through the session.
struct RenameOptions {
  std::string name;
  std::string newName;
};

// lstat does not follow a symbolic link, so a link whose target is gone still counts as an entry
// that holds the name. Any failure of the call counts as absent.
bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Checks first, then renames the file, then changes the list, and takes the file's rename back if
// the list cannot be changed. The refusals before BeforeChange leave both the file and the list
// untouched.
ExitStatus RunRename(const RenameOptions& options, NoteSession& session,
                     const CommandStreams& streams) {
  const std::string from = session.NoteSetPath(options.name);
  const std::string to = session.NoteSetPath(options.newName);
  // Both are required: a listed name without a file has nothing to rename, and a file the
  // configuration does not list is not accepted as a set.
  if (!IsListed(session, options.name) || !Exists(from)) {
    streams.err << "vellix rename: the configuration lists no note set " << QuotedText(options.name)
                << " whose file is there (vellix sets lists them)\n";
    return ExitStatus::kNothingFound;
  }
  // Either one is enough to refuse: a listed name stays reserved while its file is missing, and an
  // unlisted file is not overwritten. Giving the same name twice ends here too, as NAME is listed.
  if (IsListed(session, options.newName) || Exists(to)) {
    streams.err << "vellix rename: there is a note set " << QuotedText(options.newName)
                << " already; nothing was renamed\n";
    return ExitStatus::kFailure;
  }
  // A journal beside the file belongs to a change under way, or cut short and not yet rolled
  // back: under the new name the file would be read without it.
  if (Exists(from + "-journal")) {
    streams.err << "vellix rename: a change of " << QuotedText(options.name)
                << " is under way (its journal is there); nothing was renamed, try again\n";
    return ExitStatus::kFailure;
  }
  session.BeforeChange();
  // The Exists test above can be outdated by now. RENAME_NOREPLACE makes the kernel test and
  // rename in one step, so a file that appeared at the new path meanwhile makes the call fail
  // instead of being replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    streams.err << "vellix rename: cannot rename " << QuotedText(from) << ": "
                << std::strerror(errno) << '\n';
    return ExitStatus::kFailure;
  }
  std::string problem;
  const bool listed = UpdateNoteSetList(
      session.ConfigPath(),
      [&](std::vector<std::string>& names) {
        // Replaces the name where it stands, so the order of the list does not change.
        std::replace(names.begin(), names.end(), options.name, options.newName);
      },
      &problem);
  // The file already has its new name here while the list still holds the old one, so the file is
  // moved back, again without replacing anything at the old path.
  if (!listed) {
    ::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE);
    streams.err << "vellix rename: " << problem << "; nothing was renamed\n";
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "rename",
               "Renamed the note set " + PrintableText(options.name) + " to " +
                   PrintableText(options.newName) + "; its code stays as it was.\n");
  return ExitStatus::kSuccess;
}

// A CLI11 validator reports success by an empty string and failure by a message, so a name without
// a problem maps to "". The check runs during the parse, so a bad name never reaches RunRename.
CLI::Validator NewSetName() {
  return CLI::Validator([](std::string& text) { return NoteSetNameProblem(text).value_or(""); }, "",
                        "NEW-NAME");
}

}  // namespace

void AddRenameCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // The options object is shared with the callback because CLI11 writes the two names into it
  // after this function has returned.
  const auto options = std::make_shared<RenameOptions>();
  CLI::App* rename = AddNoteSessionCommand(
      app, choice, global, "rename", "Rename a note set: its file and its name in the list",
      [options](NoteSession& session, const CommandStreams& streams) {
        return RunRename(*options, session, streams);
      });
  // NAME has no validator; the lookup in RunRename decides whether it is a listed set.
  rename->add_option("NAME", options->name, "The file name of the set as it is listed")->required();
  rename->add_option("NEW-NAME", options->newName, "Its new file name")
      ->check(NewSetName())
      ->required();
  rename->footer(
      "Examples:\n"
      "  vellix rename MyNotes Journal     the notes stay under the code MYN\n"
      "The list in the configuration is changed under its lock, and the set keeps its place in\n"
      "it. The code lives in the set's summary record, so it stays (vellix recode changes it).\n"
      "Rename a set while no vellix serve has it open: a program that has it open keeps\n"
      "writing the file under its new name, but names its journal after the old one.\n"
      "Exit status: 0 renamed, 1 no such listed set, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
