#include "commands/search_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "commands/reference_argument.h"
#include "host/note_address.h"
#include "host/note_search.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "host/passage_notes.h"
#include "host/search_interruption.h"
#include "process/environment.h"
#include "text/json_writer.h"
#include "text/match_line.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// How many notes a page of the search holds at most.
constexpr std::uint32_t kPageHits = 100;

struct SearchOptions {
  std::vector<std::string> words;  // the first is searched for; every other must occur too
  std::optional<std::string> code;
  std::optional<std::string> passage;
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

// The note's text holds the first word at position and every other word somewhere.
bool HoldsTheWords(std::string_view noteText, std::size_t position, const SearchOptions& options) {
  const std::string text = Folded(noteText, options.matchCase);
  const std::string& first = options.words.front();
  if (text.compare(std::min(position, text.size()), first.size(),
                   Folded(first, options.matchCase)) != 0) {
    return false;
  }
  for (const std::string& word : options.words) {
    if (text.find(Folded(word, options.matchCase)) == std::string::npos) return false;
  }
  return true;
}

// The hits of one page of the search that hold every word; a note that lacks another word is left
// out, and so is a note of a set behind a shared code (one of sharedCodes) unless it is the note a
// request on its passage reaches, once (taken holds those shown), so no line is ever shown under
// the other set's note.
std::vector<FoundNote> HoldingEveryWord(const PassageNotes& page, const SearchOptions& options,
                                        const std::set<std::string>& sharedCodes,
                                        std::set<std::pair<std::string, std::string>>& taken) {
  std::vector<FoundNote> found;
  for (const PassageNote& note : page.notes) {
    if (note.match < 0) continue;
    const auto position = static_cast<std::uint16_t>(note.match);
    if (!HoldsTheWords(note.text, position, options)) continue;
    if (sharedCodes.count(note.code) != 0) {
      const std::optional<NoteAddress> address = AddressOf(note.code, note.ref);
      if (!address) continue;
      const NoteRead reached = ReadNote(*address);
      if (reached.lookup != NoteLookup::kFound || reached.text != note.text) continue;
      if (!taken.insert({note.code, note.ref}).second) continue;
    }
    found.push_back({note.code, note.ref, position,
                     LineAroundMatch(note.text, position, options.words.front().size())});
  }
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

ExitStatus RunSearch(SearchOptions& options, const GlobalOptions& global,
                     const NoteSession& session, const CommandStreams& streams) {
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  std::optional<std::string> code;
  if (options.code) {
    std::string problem;
    code = OpenSetCode(*options.code, sets, &problem);
    if (!code) {
      streams.err << "vellix search: " << problem << '\n';
      return ExitStatus::kFailure;
    }
  }
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  std::optional<Passage> passage;
  if (options.passage) {
    // An unquoted "--passage Rom 8 faith": the reference, then the words to find.
    ExitStatus refused = ExitStatus::kNothingFound;
    std::vector<std::string> words;
    passage = ReadPassageThenWords("search", *options.passage, options.words, 1, numbering,
                                   streams.err, &refused, &words);
    if (!passage) return refused;
    if (words.empty()) {
      streams.err << "vellix search: give the text to find after the passage\n";
      return ExitStatus::kUsage;
    }
    options.words = std::move(words);
  }
  WarnOfSharedCodes("search", sets, code, streams.err);
  std::set<std::string> sharedCodes;
  for (const NoteSetSummary* set : SetsBehindTheirCode(sets)) {
    if (set->code) sharedCodes.insert(*set->code);
  }
  const bool highlight =
      !options.json && ColorWanted(global.color, STDOUT_FILENO, ProcessEnvironment);
  // The search goes page by page, each page printed before the next is asked for, with whole
  // texts for the line around the match and the other words: a page of kPageHits whole texts stays
  // well within one block of the library, and the pages never cut the answer.
  std::vector<FoundNote> notes;  // --json: every note found; otherwise those of the page
  std::size_t shown = 0;
  std::set<std::pair<std::string, std::string>> taken;
  bool stopped = false;
  bool cut = false;
  {
    SearchInterruption interruption(IsTerminal(STDERR_FILENO), streams.err, ProcessEnvironment);
    NoteSearch search(options.words.front(), passage ? passage->text : std::string(),
                      code.value_or(""),
                      options.matchCase ? std::uint16_t{VX_SEARCH_MATCH_CASE} : std::uint16_t{0},
                      std::uint32_t{VX_NOTE_MAX_LENGTH}, kPageHits);
    while (!search.Done()) {
      const std::optional<PassageNotes> page = search.NextPage();
      if (!page) return ExitStatus::kFailure;  // the library has said why
      std::vector<FoundNote> found = HoldingEveryWord(*page, options, sharedCodes, taken);
      interruption.ClearProgress();
      shown += found.size();
      if (options.json) {
        notes.insert(notes.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
      } else {
        for (const FoundNote& note : found) PrintFound(streams.out, note, highlight);
      }
      stopped = stopped || page->stopped;
      cut = cut || page->cut;
    }
    stopped = stopped || interruption.Requested();
  }
  if (options.json) PrintJson(streams.out, options, notes, stopped);
  if (stopped) {
    streams.err << "vellix search: stopped by Ctrl-C after " << shown
                << (shown == 1 ? " note" : " notes") << " found\n";
    return ExitStatus::kInterrupted;
  }
  if (cut) {
    // Pages are never cut; a library that cut one anyway has left hits out.
    streams.err << "vellix search: the library left notes out of its answer; " << shown
                << (shown == 1 ? " note is" : " notes are") << " shown\n";
    return ExitStatus::kFailure;
  }
  // A set left out because another program keeps it locked may hold what was searched for: the
  // search has said so, and claims nothing of the notes.
  if (shown == 0 && !session.LockedSetLeftOut()) {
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
  search->add_option("--code", options->code, "Search the note set with this code (or name) only");
  search->add_option("--passage", options->passage,
                     "Search the notes inside or overlapping this passage only (Rom 8)");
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
      "  vellix search --passage 'Gen 1' light\n"
      "The match is highlighted on a terminal (not with NO_COLOR set; --color=always|never\n"
      "decides). Ctrl-C stops a long search and keeps what was found.\n"
      "Exit status: 0 found, 1 nothing found or PASSAGE names no passage, 2 usage error, 3\n"
      "failure (unknown CODE), 130 stopped by Ctrl-C.");
}

}  // namespace vellix::cli
