/*
 * Turns the words after `vellix ref` into passages and prints each with its first and last verse,
 * as plain text or as JSON. AddRefCommand binds the options and hands RunRef to the command
 * choice. RunRef walks the words with LeadingReference, looks up the passages of each reading and
 * gathers the results in one list, refusals included. PrintPlain or PrintJson writes that list
 * once the words are used up, so refusals and notes on a reading reach standard error before any
 * result reaches standard output.
 */
#include "commands/ref_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/reference_argument.h"
#include "passages/library_text.h"
#include "passages/passage_lookup.h"
#include "passages/verse_numbering.h"
#include "text/decimal_number.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

struct RefOptions {
  std::vector<std::string> refs;
  std::uint64_t width = kFullWidth;
  bool json = false;
};

// One per passage read; a list gives several for one TEXT, a TEXT that names none gives nullopt.
struct Lookup {
  // For a reading this is the typed words joined by one blank, shared by the entries of a list;
  // for a refusal it is the single word at which reading stopped.
  std::string input;
  std::optional<Passage> passage;
};
using Lookups = std::vector<Lookup>;

//   first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)
void PrintVerse(std::ostream& out, const char* label, const PassageVerse& verse) {
  out << "  " << label << verse.text << "  (book " << verse.position.book << ", chapter "
      << verse.position.chapter << ", verse " << verse.position.verse << "; verse index "
      << verse.index << ")\n";
}

void PrintPlain(std::ostream& out, const Lookups& lookups) {
  for (const Lookup& lookup : lookups) {
    const std::optional<Passage>& passage = lookup.passage;
    // An entry without a passage leaves no line here; PrintJson is the form that keeps it, with
    // found false.
    if (!passage) continue;
    out << passage->text << '\n';
    PrintVerse(out, "first: ", passage->first);
    PrintVerse(out, "last:  ", passage->last);
  }
}

// Writes one whole object, so the caller must have just written the key it is the value of, as
// PrintJson does with "first" and "last".
void WriteVerse(JsonWriter& json, const PassageVerse& verse) {
  json.BeginObject()
      .Key("text")
      .String(verse.text)
      .Key("book")
      .Number(verse.position.book)
      .Key("chapter")
      .Number(verse.position.chapter)
      .Key("verse")
      .Number(verse.position.verse)
      .Key("verseIndex")
      .Number(verse.index)
      .EndObject();
}

// [{"input":"Gen 1:1-5","found":true,"text":"Genesis 1:1-5","first":{...},"last":{...}},
//  {"input":"Gen 1-3","found":false}]
void PrintJson(std::ostream& out, const Lookups& lookups) {
  JsonWriter json(out);
  json.BeginArray();
  for (const Lookup& lookup : lookups) {
    const std::optional<Passage>& passage = lookup.passage;
    json.BeginObject().Key("input").String(lookup.input).Key("found").Bool(passage.has_value());
    if (passage) {
      // The chain ends on a key without a value; WriteVerse supplies the object that completes it.
      json.Key("text").String(passage->text).Key("first");
      WriteVerse(json, passage->first);
      json.Key("last");
      WriteVerse(json, passage->last);
    }
    json.EndObject();
  }
  json.EndArray();
  out << '\n';
}

ExitStatus RunRef(const RefOptions& options, const CommandStreams& streams) {
  // Built once, before the loop, and shared by the lookups of this run.
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const auto width = static_cast<std::uint16_t>(options.width);
  Lookups lookups;
  ExitStatus status = ExitStatus::kSuccess;
  // Each TEXT is read whole; an unquoted reference, which the shell split, is joined again.
  for (std::size_t at = 0; at < options.refs.size();) {
    const std::optional<TypedReference> reference = LeadingReference(options.refs, at);
    if (!reference) {
      streams.err << "vellix ref: " << ReferenceRefusal(options.refs, at) << '\n';
      // Only the word at at is entered and passed over, though the refusal text may quote words
      // after it; those are tried next as starts of their own references.
      lookups.push_back({options.refs[at], std::nullopt});
      status = ExitStatus::kNothingFound;
      ++at;
      continue;
    }
    ShowReading("ref", *reference, false, streams.err);
    // A list gives one entry per passage, each with the same input, so the JSON array can be
    // longer than the number of references typed.
    for (const std::string& passage : reference->reading.passages) {
      lookups.push_back({reference->typed, LookUpPassage(passage, width, numbering)});
    }
    at += reference->words;
  }
  if (options.json) {
    PrintJson(streams.out, lookups);
  } else {
    PrintPlain(streams.out, lookups);
  }
  return status;
}

}  // namespace

void AddRefCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& /*global*/) {
  // Shared, because CLI11 fills the fields during the parse, after this function has returned; the
  // callbacks hold copies of the pointer that keep them alive until RunRef reads them.
  auto options = std::make_shared<RefOptions>();
  CLI::App* ref =
      app.add_subcommand("ref", "Normalise reference texts and show their first and last verse");
  ref->add_option("TEXT", options->refs,
                  "A reference: a verse, a span (Gen 1:1-5, Gen 50:1-Exod 1:5), a chapter (Ps 119)"
                  " or a book (Jude)")
      ->required();
  AddWidthOption(*ref, options->width, "the book name of the normalised text");
  ref->add_flag("--json", options->json,
                "Write a JSON array with one object per TEXT; UTF-8 in a TEXT appears as \\uXXXX, "
                "other bytes above 127 as \\udc80 to \\udcff");
  ref->footer(
      "Examples:\n"
      "  vellix ref 'Gen 1:1-5'              Genesis 1:1-5 and its first and last verse\n"
      "  vellix ref 'Ps 119' 'Jude 3'        several references at once\n"
      "  vellix ref --width 10 'Gen 1:1-5'   Gen 1:1-5, the book name shortened to fit\n"
      "  vellix ref --json 'Gen 50:1-Exod 1:5'\n"
      "Exit status: 0 every TEXT names a passage, 1 some TEXT names none, 2 usage error.");
  // Parsing only registers the work: RunRef gets its streams when the chosen function is called.
  // choice is captured by reference and so must outlive the parse.
  ref->callback([options, &choice] {
    choice.Choose([options](const CommandStreams& streams) { return RunRef(*options, streams); });
  });
}

}  // namespace vellix::cli
