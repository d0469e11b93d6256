// vellix trash [CODE]: the deleted notes of the open sets, newest delete first.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/history_commands.h"
#include "commands/note_argument.h"
#include "host/note_history.h"
#include "host/note_set_codes.h"
#include "text/json_writer.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// What the command line gave: code is empty when no CODE was typed, which asks for every open set.
struct TrashOptions {
  std::string code;
  bool json = false;
};

// Settles the code first, then fetches the notes and writes them in the order DeletedNotes gives;
// nothing is sorted here.
ExitStatus RunTrash(const TrashOptions& options, NoteSession& session,
                    const CommandStreams& streams) {
  std::string code;
  if (!options.code.empty()) {
    std::string problem;
    // The typed code is replaced by the one OpenSetCode answers with, and that one goes to
    // DeletedNotes.
    const std::optional<std::string> open = OpenSetCode(options.code, session.NoteSets(), &problem);
    if (!open) {
      streams.err << "vellix trash: " << problem << '\n';
      return ExitStatus::kFailure;
    }
    code = *open;
  }
  const std::optional<std::vector<TrashedNote>> trash = DeletedNotes(code);
  if (!trash) return ExitStatus::kFailure;
  if (options.json) {
    JsonWriter json(streams.out);
    // The array is opened and closed outside the loop, so an empty trash still yields valid JSON,
    // though the exit status is then kNothingFound.
    json.BeginArray();
    for (const TrashedNote& note : *trash) {
      json.BeginObject().Key("code").String(note.code).Key("ref").String(note.ref);
      json.Key("deleted").String(IsoTimeText(note.time)).Key("text").String(note.text);
      json.EndObject();
    }
    json.EndArray();
    streams.out << '\n';
  } else {
    for (const TrashedNote& note : *trash) {
      streams.out << PrintableText(note.code) << ' ' << note.ref << "  deleted "
                  << ChangeTimeText(note.time) << "  " << FirstLine(note.text) << '\n';
    }
    if (!trash->empty()) {
      // The hint goes to the error stream, so a pipe reading the list gets nothing but one line
      // per note.
      streams.err << "vellix restore CODE REF brings a note back\n";
    }
  }
  return trash->empty() ? ExitStatus::kNothingFound : ExitStatus::kSuccess;
}

}  // namespace

void AddTrashCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Shared because the options must outlive this function: CLI11 writes into them while parsing,
  // and the lambda, which holds its own reference, reads them when the command runs.
  const auto options = std::make_shared<TrashOptions>();
  CLI::App* trash =
      AddNoteSessionCommand(app, choice, global, "trash", "List the deleted notes, newest first",
                            [options](NoteSession& session, const CommandStreams& streams) {
                              return RunTrash(*options, session, streams);
                            });
  trash->add_option("CODE", options->code, "Only the note set with this code");
  trash->add_flag("--json", options->json, "Write the list as JSON");
  trash->footer(
      "Examples:\n"
      "  vellix trash\n"
      "  vellix trash MYN\n"
      "A deleted note stays in the trash until it is saved again or vellix forget trims its\n"
      "history; vellix restore CODE REF brings it back.\n"
      "Exit status: 0 listed, 1 the trash is empty, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
