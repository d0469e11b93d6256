// vellix log [SET] REF: every version of a note, newest first.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/history_commands.h"
#include "commands/note_argument.h"
#include "commands/note_words.h"
#include "host/note_history.h"
#include "text/json_writer.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Filled by CLI11 when it parses, and read by RunLog afterwards.
struct LogOptions {
  std::optional<std::string> set;  // SET and REF as CLI11 filled them; ReadNoteWords reads them
  std::optional<std::string> ref;  // with the words after them, in the order typed
  bool full = false;
  bool json = false;
};

// Writes one object on one line: the code, the ref and the versions in the order given. A note
// without history gets an empty array.
void PrintJson(std::ostream& out, const NoteAddress& address,
               const std::vector<NoteVersionRead>& versions) {
  JsonWriter json(out);
  json.BeginObject().Key("code").String(address.code).Key("ref").String(address.passage);
  json.Key("versions").BeginArray();
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const NoteVersionRead& v = versions[i];
    // Counts from 1, as the plain listing does, so a number from either output means the same
    // version.
    json.BeginObject().Key("number").Number(i + 1).Key("time");
    // A time of 0 means the time is not known. It becomes null, so that a script does not take it
    // for 1970.
    if (v.time == 0) {
      json.Null();
    } else {
      json.String(IsoTimeText(v.time));
    }
    json.Key("kind").String(ChangeKindName(v.kind)).Key("text").String(v.text).EndObject();
  }
  json.EndArray().EndObject();
  out << '\n';
}

// Reads the words into an address, fetches the versions of that note, then prints them as JSON or
// as lines.
ExitStatus RunLog(const LogOptions& options, const GlobalOptions& global, NoteSession& session,
                  const CommandStreams& streams) {
  // ReadNoteWords sets this on every path, so the starting value does not decide the exit status.
  ExitStatus refused = ExitStatus::kNothingFound;
  const std::optional<NoteWords> words = ReadNoteWords(
      "log", TypedNoteWords({options.set, options.ref}, global), false, session, streams, &refused);
  if (!words) return refused;
  const NoteAddress* address = &words->address;
  const std::optional<std::vector<NoteVersionRead>> versions = NoteVersions(*address);
  // No value at all is a failure to read; an empty list, handled below, is a note without history.
  // The two give different exit statuses.
  if (!versions) return ExitStatus::kFailure;
  if (options.json) {
    PrintJson(streams.out, *address, *versions);
    // The JSON is written even when there are no versions, so a script can parse the output
    // whatever the status.
    return versions->empty() ? ExitStatus::kNothingFound : ExitStatus::kSuccess;
  }
  if (versions->empty()) {
    streams.err << "vellix log: " << NoteName(*address) << " has no history\n";
    return ExitStatus::kNothingFound;
  }
  for (std::size_t i = 0; i < versions->size(); ++i) {
    const NoteVersionRead& v = (*versions)[i];
    streams.out << (i + 1) << "  " << ChangeTimeText(v.time) << "  " << ChangeKindName(v.kind);
    if (options.full) {
      // PrintableLines ends its last line itself, even for an empty text. FirstLine does not, so
      // the short form below adds the line end.
      streams.out << '\n' << PrintableLines(v.text);
    } else {
      streams.out << "  " << FirstLine(v.text) << '\n';
    }
  }
  return ExitStatus::kSuccess;
}

}  // namespace

void AddLogCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // The callback shares the options but holds global by reference. The words after REF reach
  // global.moreWords only at parsing, so a copy taken now would lack them, and global must outlive
  // the callback.
  const auto options = std::make_shared<LogOptions>();
  CLI::App* log = AddNoteSessionCommand(
      app, choice, global, "log", "Show every version of a note, newest first",
      [options, &global](NoteSession& session, const CommandStreams& streams) {
        return RunLog(*options, global, session, streams);
      });
  AddNoteWordArguments(*log, options->set, options->ref);
  log->add_flag("--full", options->full, "Show each version's whole text");
  log->add_flag("--json", options->json, "Write the versions as JSON");
  log->footer(
      "Examples:\n"
      "  vellix log MYN 'Gen 1:1'\n"
      "  vellix log --full MYN 'Gen 1:1'\n"
      "  vellix log --json MYN 'Ps 23'\n"
      "Each line: the version's number (what vellix restore takes; 1 is the text the note holds\n"
      "now), the time of the change that made it (UTC), its kind (made, replaced, deleted,\n"
      "restored) and its first line. A deleted note's first version is the delete, with the text\n"
      "it removed. \"time unknown\" marks a text written without history (by an earlier release,\n"
      "or by another program).\n"
      "Exit status: 0 shown, 1 no history or REF names no passage, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
