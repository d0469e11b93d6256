// How the commands make up vellix: each adds itself to the application through its registrar
// below; to add a command, write its file and list its registrar here.
#include "app/vellix_app.h"

#include <unistd.h>

#include <exception>

#include "app/pager.h"
#include "commands/archive_commands.h"
#include "commands/book_commands.h"
#include "commands/default_command.h"
#include "commands/history_commands.h"
#include "commands/passage_notes_command.h"
#include "commands/ref_command.h"
#include "commands/search_command.h"
#include "commands/set_commands.h"
#include "commands/single_note_commands.h"
#include "commands/snapshot_commands.h"
#include "commands/usage_text.h"
#include "process/environment.h"
#include "process/standard_descriptors.h"
#include "vellixdb/vellixdb.h"
#include "web/serve_command.h"

namespace vellix::cli {
namespace {

// The commands whose output may be long enough to page on a terminal.
constexpr std::string_view kPagedCommands[] = {"notes", "show", "export", "help"};

constexpr CommandRegistrar kCommands[] = {
    AddRefCommand,     AddBookCommands,  AddSetCommands,     AddNoteCommands,
    AddNotesCommand,   AddSearchCommand, AddArchiveCommands, AddServeCommand,
    AddDefaultCommand, AddHelpCommand,   AddLogCommand,      AddRestoreCommand,
    AddTrashCommand,   AddUndoCommand,   AddForgetCommand,   AddSnapshotCommands,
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
      "  vellix notes Rom 8\n"
      "Run 'vellix help COMMAND' (or 'vellix COMMAND --help') for the options of a command.\n"
      "Exit status: 0 success, 1 nothing found, 2 usage error, 3 failure, 130 stopped by Ctrl-C.\n"
      "A command that changes notes or sets exits with 0 once the change is made, also when\n"
      "standard output cannot take its report, which then goes to standard error; a command\n"
      "whose output is what it found fails then. A note set another program keeps locked is\n"
      "named once and left out: a command that needs only other sets succeeds, one that reads\n"
      "every set writes what it found in the others and exits with 3.");
  for (const CommandRegistrar add : kCommands) add(app, choice_, global_);
  // What no command takes is left to vellix, which says so in its own words, in the order typed
  // (Run); set after the commands were added, which would inherit it.
  app.allow_extras();
  app.failure_message(FailureMessage);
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

  // Every word no command took landed with vellix (the commands fall through to it), in order.
  const std::vector<std::string> extras = app_.remaining();
  const std::vector<CLI::App*> chosen = app_.get_subcommands();
  const CLI::App& command = chosen.empty() ? app_ : *chosen.front();
  for (const std::string& word : extras) {
    if (IsOptionWord(word)) {
      streams.err << UnknownOptionText(command, word);
      return ExitStatus::kUsage;
    }
  }
  if (chosen.empty()) {
    if (!extras.empty()) {
      streams.err << UnknownCommandText(app_, extras.front());
    } else {
      streams.out << CommandOverview(app_);
    }
    return ExitStatus::kUsage;
  }
  if (!extras.empty() && !command.get_allow_extras()) {
    streams.err << UnexpectedWordsText(command, extras);
    return ExitStatus::kUsage;
  }
  global_.moreWords = extras;
  global_.columns = TerminalColumns(ProcessEnvironment);
  std::unique_ptr<Pager> pager;
  for (const std::string_view paged : kPagedCommands) {
    if (command.get_name() == paged) pager = Pager::Start(ProcessEnvironment);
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
