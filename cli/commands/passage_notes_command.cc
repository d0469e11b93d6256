#include "commands/passage_notes_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "commands/reference_argument.h"
#include "host/library_block.h"
#include "host/library_lists.h"
#include "host/note_resolver.h"
#include "host/note_session.h"
#include "passages/library_text.h"
#include "passages/passage_lookup.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

struct NotesOptions {
  std::vector<std::string> refs;
  bool json = false;
};

enum class PassageKind { kVerse, kChapter, kBook, kOther };

const char* KindName(PassageKind kind) {
  switch (kind) {
    case PassageKind::kVerse:
      return "verse";
    case PassageKind::kChapter:
      return "chapter";
    case PassageKind::kBook:
      return "book";
    case PassageKind::kOther:
      break;
  }
  return "passage";
}

// A book of one chapter is a book: its chapter and the book have one key.
PassageKind KindOf(const Passage& passage, const VerseNumbering& numbering) {
  const VerseTriple& first = passage.first.position;
  const VerseTriple& last = passage.last.position;
  if (passage.first.index == passage.last.index) return PassageKind::kVerse;
  if (first.book != last.book || first.verse != 1) return PassageKind::kOther;
  const std::uint16_t chapters = numbering.ChaptersInBook(first.book);
  if (first.chapter == 1 && last.chapter == chapters &&
      last.verse == numbering.VersesInChapter(first.book, chapters)) {
    return PassageKind::kBook;
  }
  if (first.chapter == last.chapter &&
      last.verse == numbering.VersesInChapter(first.book, first.chapter)) {
    return PassageKind::kChapter;
  }
  return PassageKind::kOther;
}

struct ListedNote {
  std::string code;
  std::string ref;  // the full reference of the note, or the library's text when none fits
};

struct NotesAnswer {
  std::string input;
  std::optional<Passage> passage;
  PassageKind kind = PassageKind::kOther;
  std::vector<ListedNote> notes;  // a verse
  bool hasNote = false;           // a chapter or a book
};

std::vector<ListedNote> NotesOfVerse(const VerseTriple& verse, const VerseNumbering& numbering) {
  const NoteQueryRecord query{0, verse.book, verse.chapter, verse.verse};
  std::vector<ListedNote> notes;
  NoteResolver resolver(numbering);
  for (NoteListEntry& entry : SplitNoteList(TakeBlockText(GETNOTELIST(&query)).value_or(""))) {
    const std::optional<NoteAddress> address = resolver.Resolve(entry.code, entry.shown);
    notes.push_back({std::move(entry.code), address ? address->passage : std::move(entry.shown)});
  }
  return notes;
}

// Genesis 1:3
//   MYN Genesis 1:1-5
// Genesis 1: a note on the whole chapter
void PrintPlain(std::ostream& out, const std::vector<NotesAnswer>& answers) {
  for (const NotesAnswer& answer : answers) {
    if (!answer.passage) continue;
    if (answer.kind == PassageKind::kVerse) {
      for (const ListedNote& note : answer.notes) {
        out << PrintableText(note.code) << ' ' << PrintableText(note.ref) << '\n';
      }
    } else if (answer.hasNote) {
      out << answer.passage->text << ": a note on the whole " << KindName(answer.kind) << '\n';
    }
  }
}

// [{"input":"Gen 1:3","found":true,"kind":"verse","text":"Genesis 1:3",
//   "notes":[{"code":"MYN","ref":"Genesis 1:1-5"}]},
//  {"input":"Gen 1","found":true,"kind":"chapter","text":"Genesis 1","hasNote":false}]
void PrintJson(std::ostream& out, const std::vector<NotesAnswer>& answers) {
  JsonWriter json(out);
  json.BeginArray();
  for (const NotesAnswer& answer : answers) {
    json.BeginObject()
        .Key("input")
        .String(answer.input)
        .Key("found")
        .Bool(answer.passage.has_value() && answer.kind != PassageKind::kOther);
    if (answer.passage) {
      json.Key("kind").String(KindName(answer.kind)).Key("text").String(answer.passage->text);
      if (answer.kind == PassageKind::kVerse) {
        json.Key("notes").BeginArray();
        for (const ListedNote& note : answer.notes) {
          json.BeginObject().Key("code").String(note.code).Key("ref").String(note.ref).EndObject();
        }
        json.EndArray();
      } else if (answer.kind != PassageKind::kOther) {
        json.Key("hasNote").Bool(answer.hasNote);
      }
    }
    json.EndObject();
  }
  json.EndArray();
  out << '\n';
}

ExitStatus RunNotes(const NotesOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  std::vector<NotesAnswer> answers;
  ExitStatus status = ExitStatus::kSuccess;
  for (const std::string& ref : options.refs) {
    NotesAnswer& answer = answers.emplace_back();
    answer.input = ref;
    const std::optional<std::vector<std::string>> passages =
        ReadReferenceArgument("notes", ref, streams.err);
    if (!passages || passages->size() != 1) {
      if (passages) streams.err << "vellix notes: " << QuotedText(ref) << " is a list; give one\n";
      status = Worse(status, passages ? ExitStatus::kUsage : ExitStatus::kNothingFound);
      continue;
    }
    answer.passage = LookUpPassage(passages->front(), kFullWidth, numbering);
    answer.kind = KindOf(*answer.passage, numbering);
    const VerseTriple& first = answer.passage->first.position;
    switch (answer.kind) {
      case PassageKind::kVerse:
        answer.notes = NotesOfVerse(first, numbering);
        break;
      case PassageKind::kChapter: {
        const NoteQueryRecord query{0, first.book, first.chapter, 0};
        answer.hasNote = ISTHEREANOTE(&query, 0) == 1;
        break;
      }
      case PassageKind::kBook: {
        const NoteQueryRecord query{0, first.book, 0, 0};
        answer.hasNote = ISTHEREANOTE(&query, 0) == 1;
        break;
      }
      case PassageKind::kOther:
        streams.err << "vellix notes: " << answer.passage->text
                    << " is a span; give a verse, a chapter or a book\n";
        status = Worse(status, ExitStatus::kUsage);
        continue;
    }
    if (answer.notes.empty() && !answer.hasNote) {
      streams.err << "vellix notes: no note "
                  << (answer.kind == PassageKind::kVerse ? "applies to " : "on the whole of ")
                  << answer.passage->text << '\n';
      status = Worse(status, ExitStatus::kNothingFound);
    }
  }
  if (options.json) {
    PrintJson(streams.out, answers);
  } else {
    PrintPlain(streams.out, answers);
  }
  return status;
}

}  // namespace

void AddNotesCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  auto options = std::make_shared<NotesOptions>();
  CLI::App* notes = AddNoteSessionCommand(
      app, choice, global, "notes",
      "List the notes that apply to a verse; tell whether a chapter or book has a note",
      [options](NoteSession&, const CommandStreams& streams) {
        return RunNotes(*options, streams);
      });
  notes->add_option("REF", options->refs, "A verse (Gen 1:3), a chapter (Ps 119) or a book (Jude)")
      ->required();
  notes->add_flag("--json", options->json,
                  "Write a JSON array with one object per REF: kind, text, and the notes (code, "
                  "ref) of a verse or hasNote of a chapter or book");
  notes->footer(
      "Examples:\n"
      "  vellix notes 'Gen 1:3'    every note on the verse or a passage around it\n"
      "  vellix notes 'Gen 1'      whether there is a note on the whole of Genesis 1\n"
      "  vellix notes --json Jude\n"
      "Exit status: 0 found, 1 no note or REF names no passage, 2 usage error (REF is a span), 3\n"
      "failure.");
}

}  // namespace vellix::cli
