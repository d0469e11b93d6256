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
#include "host/word_search.h"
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
  bool substring = false;       // the old search of a text as it stands
  bool rank = false;            // best match first
  std::string order = "bible";  // or "rank"
  bool anyWord = false;
  bool foldDiacritics = false;
};

struct FoundNote {
  std::string code;
  std::string ref;  // the note's full reference; the library's text when the note cannot be read
  std::uint16_t position = 0;
  std::optional<MatchLine> line;  // nullopt when the note could not be read
};

// Changes A-Z only and leaves every other byte alone, so the length stays the same and a position
// in the original text is also right in the folded one.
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
  // In "In the beginning" the word beginning is at position 7, counted in bytes from 0. compare
  // throws when the position lies beyond the end of the text; the min turns such a position into a
  // plain mismatch.
  if (text.compare(std::min(position, text.size()), first.size(),
                   Folded(first, options.matchCase)) != 0) {
    return false;
  }
  // A plain substring test: light is also found in delight, and two words may match the same
  // place. The first word is tested again, which changes nothing.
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
  // Words light and darkness give "light darkness", with no space in front.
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
  // Flushed note by note, so the hits are out before any closing message on standard error.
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
      // The three parts joined give the line back whole, without highlighting.
      json.String(found.line->before + found.line->match + found.line->after);
    } else {
      json.Null();
    }
    json.EndObject();
  }
  // Always written, so a reader can tell a complete result from one that was cut short.
  json.EndArray().Key("stopped").Bool(stopped).EndObject();
  out << '\n';
}

// The line of the first match, at most kMatchContext bytes ahead of it and twice that behind it
// (room for more of the words), with every match in it highlighted.
void PrintWordHit(std::ostream& out, const WordHitOfPage& hit, bool highlight) {
  out << PrintableText(hit.code) << ' ' << PrintableText(hit.ref) << ':';
  const std::string_view text = hit.text;
  if (hit.matches.empty() || hit.matches[0].first >= text.size()) {
    out << '\n';
    return;
  }
  const auto [begin, end, cutBefore, cutAfter] = SpanAroundMatch(
      text, hit.matches[0].first, hit.matches[0].second, kMatchContext, 2 * kMatchContext);
  out << ' ' << (cutBefore ? kCutMark : "");
  std::size_t at = begin;
  for (const auto& [offset, length] : hit.matches) {
    if (offset + length <= at || offset >= end) continue;
    const std::size_t from = std::max<std::size_t>(offset, at);
    const std::size_t to = std::min<std::size_t>(offset + length, end);
    out << PrintableText(text.substr(at, from - at));
    if (highlight) out << kHighlightStart;
    out << PrintableText(text.substr(from, to - from));
    if (highlight) out << kHighlightEnd;
    at = to;
  }
  out << PrintableText(text.substr(at, end - at)) << (cutAfter ? kCutMark : "") << '\n';
}

// {"search":"grace","mode":"words","hits":[{"code":"MYN","ref":"John 1:16","score":-1.2,
//  "matches":[{"offset":0,"length":5}],"text":"grace for grace"}]}
void PrintWordJson(std::ostream& out, const std::string& query,
                   const std::vector<WordHitOfPage>& hits) {
  JsonWriter json(out);
  json.BeginObject().Key("search").String(query).Key("mode").String("words").Key("hits");
  json.BeginArray();
  for (const WordHitOfPage& hit : hits) {
    json.BeginObject().Key("code").String(hit.code).Key("ref").String(hit.ref);
    json.Key("score").Number(hit.score).Key("matches").BeginArray();
    for (const auto& [offset, length] : hit.matches) {
      json.BeginObject().Key("offset").Number(offset).Key("length").Number(length).EndObject();
    }
    json.EndArray().Key("text").String(hit.text).EndObject();
  }
  json.EndArray().EndObject();
  out << '\n';
}

// The word search (the default): VxSearchWords page after page, each page printed before the next
// is asked for.
ExitStatus RunWordSearch(const SearchOptions& options, const GlobalOptions& global,
                         const std::optional<std::string>& code,
                         const std::optional<Passage>& passage, const NoteSession& session,
                         const CommandStreams& streams) {
  const std::string query = SearchedText(options);
  std::uint16_t flags = 0;
  if (options.anyWord) flags |= VX_WORDS_ANY;
  if (options.foldDiacritics) flags |= VX_WORDS_FOLD_DIACRITICS;
  if (options.rank || options.order == "rank") flags |= VX_WORDS_RANKED;
  const bool highlight =
      !options.json && ColorWanted(global.color, STDOUT_FILENO, ProcessEnvironment);
  // Pages as large as one block of the library holds (maxHits 0): each page reads the keys of
  // every hit in each file, so few large pages cost least; a page past the block's limit still
  // ends with VX_RESULT_MORE, and nothing is dropped.
  WordSearch search(query, passage ? passage->text : std::string(), code.value_or(""), flags, 0);
  std::vector<WordHitOfPage> all;  // --json
  std::size_t shown = 0;
  while (!search.Done()) {
    std::optional<WordPage> page = search.NextPage();
    if (!page) return ExitStatus::kFailure;  // the library has said why
    shown += page->hits.size();
    if (options.json) {
      all.insert(all.end(), std::make_move_iterator(page->hits.begin()),
                 std::make_move_iterator(page->hits.end()));
    } else {
      // A page's lines go out together: one write a page, not one a line.
      for (const WordHitOfPage& hit : page->hits) PrintWordHit(streams.out, hit, highlight);
      streams.out.flush();
    }
  }
  if (options.json) PrintWordJson(streams.out, query, all);
  if (shown == 0 && !session.LockedSetLeftOut()) {
    streams.err << "vellix search: no note holds the words " << QuotedText(query) << '\n';
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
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
  if (!options.substring) {
    if (options.matchCase) {
      streams.err << "vellix search: --case needs --substring: the word search always folds case\n";
      return ExitStatus::kUsage;
    }
    return RunWordSearch(options, global, code, passage, session, streams);
  }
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
                   "The words to find: every one must occur (--any: one of them); work* is a "
                   "prefix, \"in the beginning\" a phrase, -law or NOT law excludes; with "
                   "--substring the text as it stands")
      ->required();
  search->add_flag("--substring", options->substring,
                   "Find the text as it stands, inside words too (no patterns)");
  search->add_flag("--rank", options->rank, "Best matches first (the same as --order rank)");
  search->add_option("--order", options->order, "bible (the default) or rank")
      ->check(CLI::IsMember({"bible", "rank"}));
  search->add_flag("--any", options->anyWord, "A note holding any one of the words is a hit");
  search->add_flag("--fold-diacritics", options->foldDiacritics,
                   "Letters with and without diacritics match (a finds á, Hebrew points and "
                   "Greek accents are ignored)");
  search->add_option("--code", options->code, "Search the note set with this code (or name) only");
  search->add_option("--passage", options->passage,
                     "Search the notes inside or overlapping this passage only (Rom 8)");
  search->add_flag("--case", options->matchCase,
                   "With --substring: letters must match in case (by default case folds, in "
                   "every script)");
  search->add_flag("--json", options->json,
                   "Write a JSON object: search, mode, hits (code, ref, score, matches with "
                   "offset and length in bytes, text); with --substring: search, hits (code, "
                   "ref, position, line), stopped");
  search->footer(
      "Examples:\n"
      "  vellix search beginning           MYN Genesis 1:1-5: In the beginning\n"
      "  vellix search light darkness      notes that hold both words\n"
      "  vellix search 'work*'             work, works, workmanship\n"
      "  vellix search '\"in the beginning\"' --rank\n"
      "  vellix search grace NOT law --passage Rom\n"
      "  vellix search --fold-diacritics μακαριος\n"
      "  vellix search --substring --case --json God\n"
      "Every match is highlighted on a terminal (not with NO_COLOR set; --color=always|never\n"
      "decides). With --substring, Ctrl-C stops a long search and keeps what was found.\n"
      "Exit status: 0 found, 1 nothing found or PASSAGE names no passage, 2 usage error, 3\n"
      "failure (unknown CODE), 130 stopped by Ctrl-C.");
}

}  // namespace vellix::cli
