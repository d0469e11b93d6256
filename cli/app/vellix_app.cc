// How the commands make up vellix: each adds itself to the application through its registrar
// below; to add a command, write its file and list its registrar here.
#include "app/vellix_app.h"

#include <unistd.h>

#include <exception>

#include "commands/archive_commands.h"
#include "commands/book_commands.h"
#include "commands/passage_notes_command.h"
#include "commands/ref_command.h"
#include "commands/search_command.h"
#include "commands/set_commands.h"
#include "commands/single_note_commands.h"
#include "commands/snapshot_commands.h"
#include "config/standard_descriptors.h"
#include "vellixdb/vellixdb.h"
#include "web/serve_command.h"

namespace vellix::cli {
namespace {

constexpr CommandRegistrar kCommands[] = {
    AddRefCommand,    AddBookCommands,    AddSetCommands,  AddNoteCommands,     AddNotesCommand,
    AddSearchCommand, AddArchiveCommands, AddServeCommand, AddSnapshotCommands,
};

}  // namespace

std::string VellixVersion() { return VELLIX_VERSION; }

VellixApp::VellixApp()
    : app_("Scripture references and notes on them through libvellixdb", "vellix") {
  CLI::App& app = app_;
  // At most one command; with none, main says so itself (with a minimum, CLI11 would report a
  // mistyped command as a missing one).
  app.require_subcommand(0, 1);
  // --config may also follow the command: the commands pass options they do not know to vellix.
  app.fallthrough();
  // Both versions: a vellix may run against another libvellixdb than the one it was built with.
  app.set_version_flag("--version",
                       "vellix " + VellixVersion() + " (libvellixdb " + VxVersion() + ")",
                       "Print the versions of vellix and of the library it runs on, and exit");
  app.add_option("--config", global_.configFile,
                 "The configuration file to use (default: $XDG_CONFIG_HOME/vellix/vellix.ini, "
                 "else ~/.config/vellix/vellix.ini, made on the first run with its notes folder "
                 "$XDG_DATA_HOME/vellix/notes, else ~/.local/share/vellix/notes)")
      ->type_name("FILE");
  app.add_option("--color", global_.color,
                 "Highlight matches: auto (on a terminal, unless NO_COLOR is set), always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->type_name("WHEN");
  app.footer(
      "Examples:\n"
      "  vellix ref 'Gen 1:1-5'\n"
      "  vellix book 1 --width 3\n"
      "  vellix chapters Gen\n"
      "  vellix verses Ps 119\n"
      "  vellix add MYN 'Gen 1:1-5' 'In the beginning'\n"
      "  vellix notes 'Gen 1:3'\n"
      "  vellix search beginning\n"
      "  vellix export > notes.jsonl\n"
      "Run 'vellix COMMAND --help' for the options of a command.\n"
      "Exit status: 0 success, 1 nothing found, 2 usage error, 3 failure, 130 stopped by Ctrl-C.\n"
      "A command that changes notes or sets exits with 0 once the change is made, also when\n"
      "standard output cannot take its report, which then goes to standard error; a command\n"
      "whose output is what it found fails then. A note set another program keeps locked is\n"
      "named once and left out: a command that needs only other sets succeeds, one that reads\n"
      "every set writes what it found in the others and exits with 3.");
  for (const CommandRegistrar add : kCommands) add(app, choice_, global_);
}

ExitStatus VellixApp::Run(int argc, char** argv, const CommandStreams& streams) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help, --version and the like end parsing with status 0; every other parse error is a
    // usage error.
    return app_.exit(error, streams.out, streams.err) == 0 ? ExitStatus::kSuccess
                                                           : ExitStatus::kUsage;
  }

  if (!choice_.HasChoice()) {
    streams.err << "A command is required\nRun with --help for more information.\n";
    return ExitStatus::kUsage;
  }
  ExitStatus status = ExitStatus::kFailure;
  try {
    status = choice_.Run(streams);
  } catch (const std::exception& error) {
    streams.err << "vellix: " << error.what() << '\n';
    return ExitStatus::kFailure;
  }
  if (!streams.out.flush() && !OutputFailureReported(streams.out)) {
    streams.err << "vellix: cannot write the output"
                << (StandardDescriptorWasClosed(STDOUT_FILENO) ? ": standard output is closed" : "")
                << '\n';
    return ExitStatus::kFailure;
  }
  return status;
}

}  // namespace vellix::cli
