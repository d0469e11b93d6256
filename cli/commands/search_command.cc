#include "commands/search_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "config/environment.h"
#include "host/note_address.h"
#include "host/note_search.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "host/search_interruption.h"
#include "host/shown_note.h"
#include "text/json_writer.h"
#include "text/match_line.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

struct SearchOptions {
  std::vector<std::string> words;  // the first is searched for; every other must occur too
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

std::string Folded(std::string_view text, bool matchCase) {
  std::string folded(text);
  if (matchCase) return folded;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The note of a hit; nullopt when it is not the note the hit stands for, or lacks a word.
// A note that does not hold the match where the library found it is a note of a set behind a
// shared code, read from the other set: left out.
std::optional<FoundNote> ReadFoundNote(const SearchHit& hit, const SearchOptions& options,
                                       ShownNotes& shownNotes) {
  FoundNote found{hit.code, hit.shown, hit.position, std::nullopt};
  const std::optional<PassageNote> note = shownNotes.Find(hit.code, hit.shown);
  if (!note) return found;
  found.ref = note->ref;
  const std::string text = Folded(note->text, options.matchCase);
  const std::string& first = options.words.front();
  if (text.compare(std::min<std::size_t>(hit.position, text.size()), first.size(),
                   Folded(first, options.matchCase)) != 0) {
    return std::nullopt;
  }
  for (const std::string& word : options.words) {
    if (text.find(Folded(word, options.matchCase)) == std::string::npos) return std::nullopt;
  }
  found.line = LineAroundMatch(note->text, hit.position, first.size());
  return found;
}

std::string SearchedText(const SearchOptions& options) {
  std::string text;
  for (const std::string& word : options.words) text += (text.empty() ? "" : " ") + word;
  return text;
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
  json.BeginObject().Key("search").String(SearchedText(options)).Key("hits").BeginArray();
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

ExitStatus RunSearch(const SearchOptions& options, const GlobalOptions& global,
                     const NoteSession& session, const CommandStreams& streams) {
  std::optional<std::string> code;
  if (options.code) {
    std::string problem;
    code = OpenSetCode(*options.code, session.NoteSets(), &problem);
    if (!code) {
      streams.err << "vellix search: " << problem << '\n';
      return ExitStatus::kFailure;
    }
  }
  WarnOfSharedCodes("search", session.NoteSets(), code, streams.err);
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  ShownNotes shownNotes(numbering);
  const bool highlight =
      !options.json && ColorWanted(global.color, STDOUT_FILENO, ProcessEnvironment);
  std::vector<FoundNote> notes;
  bool stopped = false;
  {
    SearchInterruption interruption(IsTerminal(STDERR_FILENO), streams.err, ProcessEnvironment);
    NoteSearch search(options.words.front(), code, options.matchCase);
    while (const std::optional<SearchHit> hit = search.Next()) {
      std::optional<FoundNote> found = ReadFoundNote(*hit, options, shownNotes);
      if (found && !options.json) {
        interruption.ClearProgress();
        PrintFound(streams.out, *found, highlight);
      }
      if (found) notes.push_back(std::move(*found));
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
    streams.err << "vellix search: no note holds " << (options.words.size() == 1 ? "" : "all of ")
                << QuotedText(SearchedText(options)) << '\n';
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
}

}  // namespace

void AddSearchCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  auto options = std::make_shared<SearchOptions>();
  CLI::App* search = AddNoteSessionCommand(
      app, choice, global, "search", "Find a text in the notes",
      [options, &global](NoteSession& session, const CommandStreams& streams) {
        return RunSearch(*options, global, session, streams);
      });
  search
      ->add_option("TEXT", options->words,
                   "The text to find, as it stands (no patterns); with several, a note must hold "
                   "every one")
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
      "  vellix search light darkness      notes that hold both words\n"
      "The match is highlighted on a terminal (not with NO_COLOR set; --color=always|never\n"
      "decides). Ctrl-C stops a long search and keeps what was found.\n"
      "Exit status: 0 found, 1 nothing found, 2 usage error, 3 failure (unknown CODE), 130\n"
      "stopped by Ctrl-C.");
}

}  // namespace vellix::cli
