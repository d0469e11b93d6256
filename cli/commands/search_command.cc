#include "commands/search_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "config/environment.h"
#include "host/note_address.h"
#include "host/note_search.h"
#include "host/note_session.h"
#include "host/search_interruption.h"
#include "host/shown_note.h"
#include "text/json_writer.h"
#include "text/match_line.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

struct SearchOptions {
  std::string text;
  std::optional<std::string> code;
  bool matchCase = false;
  bool json = false;
};

struct FoundNote {
  std::string code;
  std::string ref;  // the note's full reference; the library's text when the note cannot be read
  std::uint16_t position = 0;
  std::optional<MatchLine> line;  // nullopt when the note could not be read
};

FoundNote ReadFoundNote(const SearchHit& hit, std::size_t matchLength, ShownNotes& shownNotes) {
  FoundNote found{hit.code, hit.shown, hit.position, std::nullopt};
  const std::optional<PassageNote> note = shownNotes.Find(hit.code, hit.shown);
  if (!note) return found;
  found.ref = note->ref;
  found.line = LineAroundMatch(note->text, hit.position, matchLength);
  return found;
}

// MYN Genesis 1:1-5: In the beginning God created
void PrintFound(std::ostream& out, const FoundNote& found, bool highlight) {
  out << PrintableText(found.code) << ' ' << PrintableText(found.ref) << ':';
  if (found.line) {
    out << ' ' << PrintableText(found.line->before);
    if (highlight) out << kHighlightStart;
    out << PrintableText(found.line->match);
    if (highlight) out << kHighlightEnd;
    out << PrintableText(found.line->after);
  } else {
    out << " (the note could not be read)";
  }
  out << '\n' << std::flush;
}

// {"search":"beginning","hits":[{"code":"MYN","ref":"Genesis 1:1-5","position":7,
//  "line":"In the beginning God created"}],"stopped":false}
void PrintJson(std::ostream& out, const SearchOptions& options, const std::vector<FoundNote>& notes,
               bool stopped) {
  JsonWriter json(out);
  json.BeginObject().Key("search").String(options.text).Key("hits").BeginArray();
  for (const FoundNote& found : notes) {
    json.BeginObject()
        .Key("code")
        .String(found.code)
        .Key("ref")
        .String(found.ref)
        .Key("position")
        .Number(found.position)
        .Key("line");
    if (found.line) {
      json.String(found.line->before + found.line->match + found.line->after);
    } else {
      json.Null();
    }
    json.EndObject();
  }
  json.EndArray().Key("stopped").Bool(stopped).EndObject();
  out << '\n';
}

ExitStatus RunSearch(const SearchOptions& options, const CommandStreams& streams) {
  if (options.code) {
    const std::optional<NoteAddress> probe = AddressOf(*options.code, "Gen 1:1");
    if (probe && ReadNote(*probe).lookup == NoteLookup::kNoSet) {
      streams.err << "vellix search: " << UnknownCodeText(*options.code) << '\n';
      return ExitStatus::kFailure;
    }
  }
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  ShownNotes shownNotes(numbering);
  const bool highlight = !options.json && HighlightWanted(STDOUT_FILENO, ProcessEnvironment);
  std::vector<FoundNote> notes;
  bool stopped = false;
  {
    SearchInterruption interruption(IsTerminal(STDERR_FILENO), streams.err, ProcessEnvironment);
    NoteSearch search(options.text, options.code, options.matchCase);
    while (const std::optional<SearchHit> hit = search.Next()) {
      FoundNote found = ReadFoundNote(*hit, options.text.size(), shownNotes);
      if (!options.json) {
        interruption.ClearProgress();
        PrintFound(streams.out, found, highlight);
      }
      notes.push_back(std::move(found));
      if (interruption.Requested()) break;
    }
    stopped = search.Stopped() || interruption.Requested();
  }
  if (options.json) PrintJson(streams.out, options, notes, stopped);
  if (stopped) {
    streams.err << "vellix search: stopped by Ctrl-C after " << notes.size()
                << (notes.size() == 1 ? " note" : " notes") << " found\n";
    return ExitStatus::kInterrupted;
  }
  if (notes.empty()) {
    streams.err << "vellix search: no note holds " << QuotedText(options.text) << '\n';
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
}

}  // namespace

void AddSearchCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  auto options = std::make_shared<SearchOptions>();
  CLI::App* search =
      AddNoteSessionCommand(app, choice, global, "search", "Find a text in the notes",
                            [options](NoteSession&, const CommandStreams& streams) {
                              return RunSearch(*options, streams);
                            });
  search->add_option("TEXT", options->text, "The text to find, as it stands (no patterns)")
      ->required();
  search->add_option("--code", options->code, "Search the note set with this code only")
      ->check(NoteSetCodeText());
  search->add_flag("--case", options->matchCase,
                   "Letters must match in case (by default a-z match A-Z)");
  search->add_flag("--json", options->json,
                   "Write a JSON object: search, hits (code, ref, position, line), stopped");
  search->footer(
      "Examples:\n"
      "  vellix search beginning           MYN Genesis 1:1-5: In the beginning\n"
      "  vellix search --code MYN 'Word'\n"
      "  vellix search --case --json God\n"
      "The match is highlighted on a terminal (not with NO_COLOR set). Ctrl-C stops a long\n"
      "search and keeps what was found.\n"
      "Exit status: 0 found, 1 nothing found, 2 usage error, 3 failure (unknown CODE), 130\n"
      "stopped by Ctrl-C.");
}

}  // namespace vellix::cli
