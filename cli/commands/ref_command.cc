#include "commands/ref_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

using Lookups = std::vector<std::optional<Passage>>;

//   first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)
void PrintVerse(std::ostream& out, const char* label, const PassageVerse& verse) {
  out << "  " << label << verse.text << "  (book " << verse.position.book << ", chapter "
      << verse.position.chapter << ", verse " << verse.position.verse << "; verse index "
      << verse.index << ")\n";
}

void PrintPlain(std::ostream& out, const Lookups& lookups) {
  for (const std::optional<Passage>& passage : lookups) {
    if (!passage) continue;
    out << passage->text << '\n';
    PrintVerse(out, "first: ", passage->first);
    PrintVerse(out, "last:  ", passage->last);
  }
}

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
void PrintJson(std::ostream& out, const std::vector<std::string>& refs, const Lookups& lookups) {
  JsonWriter json(out);
  json.BeginArray();
  for (std::size_t i = 0; i < refs.size(); ++i) {
    json.BeginObject().Key("input").String(refs[i]).Key("found").Bool(lookups[i].has_value());
    if (lookups[i]) {
      json.Key("text").String(lookups[i]->text).Key("first");
      WriteVerse(json, lookups[i]->first);
      json.Key("last");
      WriteVerse(json, lookups[i]->last);
    }
    json.EndObject();
  }
  json.EndArray();
  out << '\n';
}

ExitStatus RunRef(const RefOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const auto width = static_cast<std::uint16_t>(options.width);
  Lookups lookups;
  ExitStatus status = ExitStatus::kSuccess;
  for (const std::string& ref : options.refs) {
    lookups.push_back(LookUpPassage(ref, width, numbering));
    if (!lookups.back()) {
      streams.err << "vellix ref: " << QuotedText(ref) << " names no passage\n";
      status = ExitStatus::kNothingFound;
    }
  }
  if (options.json) {
    PrintJson(streams.out, options.refs, lookups);
  } else {
    PrintPlain(streams.out, lookups);
  }
  return status;
}

}  // namespace

void AddRefCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& /*global*/) {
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
  ref->callback([options, &choice] {
    choice.Choose([options](const CommandStreams& streams) { return RunRef(*options, streams); });
  });
}

}  // namespace vellix::cli
