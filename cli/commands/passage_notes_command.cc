#include "commands/passage_notes_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "commands/reference_argument.h"
#include "commands/verse_text.h"
#include "host/note_history.h"
#include "host/note_session.h"
#include "host/passage_notes.h"
#include "passages/library_text.h"
#include "passages/passage_lookup.h"
#include "passages/people_text.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

struct NotesOptions {
  std::vector<std::string> refs;
  bool full = false;
  bool json = false;
  bool long_ = false;               // --long: each note's dates
  std::optional<std::string> text;  // --text[=MODULE]
};

// A preview is the first line of a note, at most this many bytes of it, when standard output is
// no terminal (what scripts read does not change with the window); on a terminal, as much as the
// line has room for.
constexpr std::size_t kPreviewBytes = 60;
// The bytes of one character of a terminal at most (UTF-8).
constexpr std::size_t kMostCharacterBytes = 4;

// One per PASSAGE argument, failed ones included. Without a passage the text named none; a passage
// with no notes either has none or could not be read, which only standard error and the exit
// status tell apart.
struct NotesAnswer {
  std::string input;
  std::optional<Passage> passage;
  PassageNotes found;
};

// The first line of text, cut after kPreviewBytes bytes (never inside a UTF-8 sequence), with
// "..." when anything was left off.
// The room for a preview on a line of columns after "MYN Genesis 1:1-5: " (0: no terminal).
std::size_t PreviewRoom(const PassageNote& note, std::size_t columns) {
  if (columns == 0) return kPreviewBytes;
  constexpr std::size_t kLeast = 20;  // so a narrow window still shows the start of a note
  const std::size_t used = note.code.size() + 1 + note.ref.size() + 2 + 3;  // and "..."
  return std::max(kLeast, columns > used ? columns - used : 0);
}

// The first line of text, at most room characters of it (when columns > 0) or kPreviewBytes
// bytes, never cut inside a UTF-8 sequence, with "..." when anything was left off.
std::string PreviewOf(const PassageNote& note, std::size_t columns) {
  std::string_view text = note.text;
  const std::size_t lineEnd = text.find('\n');
  bool more = note.length > text.size() || lineEnd != std::string_view::npos;
  text = text.substr(0, lineEnd);
  std::size_t limit = PreviewRoom(note, columns);
  if (columns > 0) {
    // room characters: the byte after the room-th character's start.
    std::size_t characters = 0, at = 0;
    for (; at < text.size(); ++at) {
      if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == limit) break;
    }
    limit = at;
  }
  if (text.size() > limit) {
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
    more = true;
  }
  return std::string(text) + (more ? "..." : "");
}

// MYN Genesis 1:1-5: In the beginning God created the heaven and the earth.
// With --full, the reference on a line of its own, then the whole text and an empty line.
// Several passages: each under a line naming it. With --long, the dates follow the reference:
// MYN Genesis 1:1-5 (made 2026-12-31 19:50 UTC, changed 2026-12-31 20:01 UTC): In the beginning
void PrintPlain(std::ostream& out, const std::vector<NotesAnswer>& answers, bool full, bool dated,
                BibleText* verses, const VerseNumbering& numbering, std::size_t columns) {
  const bool headed = answers.size() > 1;
  for (const NotesAnswer& answer : answers) {
    if (!answer.passage || answer.found.notes.empty()) continue;
    if (headed) out << "== " << answer.passage->text << '\n';
    for (const PassageNote& note : answer.found.notes) {
      out << PrintableText(note.code) << ' ' << PrintableText(note.ref);
      if (dated) {
        out << " (made " << ChangeTimeText(note.made) << ", changed "
            << ChangeTimeText(note.changed) << ')';
      }
      if (full) {
        // Line by line, so the text's own line ends stay line ends.
        out << '\n';
        std::string_view text = note.text;
        for (std::size_t end = text.find('\n'); end != std::string_view::npos;
             end = text.find('\n')) {
          out << PrintableText(text.substr(0, end)) << '\n';
          text.remove_prefix(end + 1);
        }
        out << PrintableText(text) << "\n\n";
      } else {
        out << ": " << PrintableText(PreviewOf(note, columns)) << '\n';
      }
      if (verses != nullptr) {
        for (const std::string& line : VerseLines(*verses, note.first, note.last, numbering)) {
          out << "    " << line << '\n';
        }
        if (!full) out << '\n';
      }
    }
  }
}

// [{"input":"Gen 1:3","found":true,"text":"Genesis 1:3","notes":[{"code":"MYN",
//   "ref":"Genesis 1:1-5","first":1,"last":5,"preview":"In the beginning..."}]}]
// With --full each note has "text" instead of "preview". Each note ends with "made" and "changed",
// ISO 8601 times in UTC ("2026-12-31T19:50:28Z"), null when the note's history does not tell.
void PrintJson(std::ostream& out, const std::vector<NotesAnswer>& answers, bool full) {
  JsonWriter json(out);
  json.BeginArray();
  for (const NotesAnswer& answer : answers) {
    json.BeginObject()
        .Key("input")
        .String(answer.input)
        .Key("found")
        .Bool(answer.passage.has_value());
    if (answer.passage) {
      json.Key("text").String(answer.passage->text).Key("notes").BeginArray();
      for (const PassageNote& note : answer.found.notes) {
        json.BeginObject()
            .Key("code")
            .String(note.code)
            .Key("ref")
            .String(note.ref)
            .Key("first")
            .Number(note.first)
            .Key("last")
            .Number(note.last)
            .Key(full ? "text" : "preview")
            .String(full ? note.text : PreviewOf(note, 0));
        // The dates the note's history gives; null when it does not tell.
        for (const auto& [key, time] : {std::pair{"made", note.made}, {"changed", note.changed}}) {
          json.Key(key);
          if (time == 0) {
            json.Null();
          } else {
            json.String(IsoTimeText(time));
          }
        }
        json.EndObject();
      }
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
  out << '\n';
}

ExitStatus RunNotes(const NotesOptions& options, const GlobalOptions& global,
                    const NoteSession& session, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  std::unique_ptr<BibleText> verses;
  if (options.text) {
    std::string problem;
    verses = OpenAskedText(*options.text, session.Configuration(), &problem);
    if (!verses) {
      streams.err << "vellix notes: " << problem << '\n';
      return ExitStatus::kFailure;
    }
  }
  std::vector<NotesAnswer> answers;
  std::vector<std::string> words = options.refs;
  words.insert(words.end(), global.moreWords.begin(), global.moreWords.end());
  const std::optional<std::vector<TypedReference>> references =
      ReadReferenceWords("notes", words, streams.err);
  if (!references) return ExitStatus::kNothingFound;
  ExitStatus status = ExitStatus::kSuccess;
  for (const TypedReference& reference : *references) {
    NotesAnswer& answer = answers.emplace_back();
    answer.input = reference.typed;
    ExitStatus refused = ExitStatus::kNothingFound;
    answer.passage = PassageOfReference("notes", reference, numbering, streams.err, &refused);
    if (!answer.passage) {
      status = Worse(status, refused);
      continue;
    }
    // Enough of each note for its first line's preview.
    const std::size_t previewRead =
        std::max(kPreviewBytes, global.columns * kMostCharacterBytes) + 1;
    std::optional<PassageNotes> found = NotesOfPassage(
        answer.passage->text, "",
        options.full ? std::uint32_t{VX_NOTE_MAX_LENGTH} : static_cast<std::uint32_t>(previewRead));
    if (!found) {
      streams.err << "vellix notes: the notes of " << answer.passage->text
                  << " could not be read\n";
      status = Worse(status, ExitStatus::kFailure);
      continue;
    }
    answer.found = std::move(*found);
    if (answer.found.cut) {
      streams.err << "vellix notes: " << answer.passage->text
                  << " has more notes than one answer holds; only the first are shown (ask for a "
                     "shorter passage)\n";
      status = Worse(status, ExitStatus::kFailure);
    }
    // Without a locked set, no note found is no proof that there is none.
    if (answer.found.notes.empty() && !session.LockedSetLeftOut()) {
      streams.err << "vellix notes: no notes in " << PeopleText(answer.passage->text) << '\n';
      status = Worse(status, ExitStatus::kNothingFound);
    }
  }
  if (options.json) {
    PrintJson(streams.out, answers, options.full);
  } else {
    PrintPlain(streams.out, answers, options.full, options.long_, verses.get(), numbering,
               global.columns);
  }
  return status;
}

}  // namespace

void AddNotesCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  auto options = std::make_shared<NotesOptions>();
  CLI::App* notes = AddNoteSessionCommand(
      app, choice, global, "notes",
      "List every note inside or overlapping a passage, in Bible order",
      [options, &global](NoteSession& session, const CommandStreams& streams) {
        return RunNotes(*options, global, session, streams);
      });
  notes
      ->add_option("PASSAGE", options->refs,
                   "A verse (Gen 1:3), a range (Gen 1:29-3:2), a chapter (Ps 119), a book (Jude) "
                   "or a range across books (Gen 50:1-Exod 1:5), quoted or not")
      ->required();
  notes->add_flag("--full", options->full,
                  "Print each note's whole text instead of its first line");
  notes->add_flag("--long,-l", options->long_,
                  "Print each note's dates after its reference: made, last changed (UTC; "
                  "\"time unknown\" where its history does not tell)");
  AddTextOption(*notes, options->text);
  notes->add_flag("--json", options->json,
                  "Write a JSON array with one object per PASSAGE: its text and its notes (code, "
                  "ref, first and last verse, preview or, with --full, text)");
  notes->footer(
      "Every note of the open note sets whose passage lies inside PASSAGE or overlaps it, by its\n"
      "first verse, the wider passage before the narrower (Romans, Romans 1, Romans 1:1), then\n"
      "the order of the sets: notes on a whole chapter or book count for every verse of it.\n"
      "Examples:\n"
      "  vellix notes 'Rom 8'      every note on Romans 8 or a passage around it\n"
      "  vellix notes --full John  whole texts\n"
      "  vellix notes --long Ps 23  with the dates each note was made and last changed\n"
      "  vellix notes --json 'Gen 1:3'\n"
      "Exit status: 0 found, 1 no note or PASSAGE names no passage, 3 failure.");
}

}  // namespace vellix::cli
