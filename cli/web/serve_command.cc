/*
 * Adds the serve subcommand to the command line and carries it out once it is chosen. Parsing
 * fills a shared ServeOptions and records an action in the CommandChoice; the work waits until
 * that action is called with the streams. The action then gathers what the server needs and passes
 * it, with the note session, to the run function in the loaded module's table. A failure before
 * that point is told on standard error and returned as kFailure.
 */
#include "web/serve_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "bibletext/bible_text.h"
#include "host/note_session.h"
#include "modules/shared_module.h"
#include "web/serve_module.h"

namespace vellix::cli {
namespace {

struct ServeOptions {
  int port = 0;
  bool open = false;
  std::string text;  // --text MODULE
};

// Loads the web-server module and the Bible text asked for before the notes are opened, so a
// module that cannot be loaded stops the command with nothing touched.
ExitStatus RunServe(const ServeOptions& options, const GlobalOptions& global,
                    const CommandStreams& streams) {
  std::string problem;
  const std::optional<ModuleTable<ServeModule>> server =
      LoadModuleTable<ServeModule>(kServeModuleFile, kServeModuleEntry, &problem);
  if (!server) {
    streams.err << "vellix serve: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // Owned here because the request carries only a raw pointer to it; it has to live until
  // RunWithNotes returns. Without --text it stays null, which the request passes on as no verse
  // texts.
  std::unique_ptr<BibleText> text;
  if (!options.text.empty()) {
    text = OpenBibleText(options.text, &problem);
    if (!text) {
      streams.err << "vellix serve: " << problem << '\n';
      return ExitStatus::kFailure;
    }
  }
  const ServeRequest request{options.port, options.open, text.get(), BibleTextsBuilt()};
  return RunWithNotes("serve", global, streams, [&](NoteSession& session) {
    return server->table->run(request, session, streams);
  });
}

}  // namespace

void AddServeCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Shared, since CLI11 writes the parsed values through references into it after this function
  // has returned; the callback and the chosen action each keep a copy of the pointer. choice and
  // global are captured by reference and must outlive the parse and the run.
  auto options = std::make_shared<ServeOptions>();
  CLI::App* serve = app.add_subcommand("serve", "Show the notes beside the text in a web browser");
  serve->callback([options, &choice, &global] {
    choice.Choose([options, &global](const CommandStreams& streams) {
      return RunServe(*options, global, streams);
    });
  });
  // 0 lies inside the accepted range and is also the default: it asks for any free port.
  serve->add_option("--port", options->port, "The port to serve on (default: a free one)")
      ->check(CLI::Range(0, 65535));
  serve
      ->add_option("--text", options->text,
                   "Show the verses of this installed Bible text module (such as engKJV2006eb, "
                   "which Debian's sword-text-kjv installs)")
      ->type_name("MODULE");
  serve->add_flag("--open", options->open, "Open the page in the desktop's browser (xdg-open)");
  serve->footer(
      "Serves on 127.0.0.1 and ::1 only, until Ctrl-C. Open the address it prints: it holds a\n"
      "secret of this run, without which the server answers nothing. Messages of the library\n"
      "go to standard error as they come, and the server goes on.\n"
      "Exit status: 0 stopped by Ctrl-C or SIGTERM (whatever messages came meanwhile), 2 usage\n"
      "error, 3 failure (the port cannot be had, the text module cannot be opened).");
}

}  // namespace vellix::cli
