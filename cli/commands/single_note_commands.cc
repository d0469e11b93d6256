#include "commands/single_note_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/note_argument.h"
#include "commands/note_words.h"
#include "commands/text_editor.h"
#include "commands/unsaved_note.h"
#include "commands/verse_text.h"
#include "host/note_address.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "passages/library_text.h"
#include "passages/passage_lookup.h"
#include "passages/people_text.h"
#include "passages/reference_spelling.h"
#include "process/environment.h"
#include "text/input_text.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "text/utc_time.h"

namespace vellix::cli {
namespace {

struct NoteOptions {
  // SET, REF and TEXT as CLI11 filled them, in the order typed; the words after them are
  // GlobalOptions::moreWords. ReadNoteWords reads them all.
  std::optional<std::string> set;
  std::optional<std::string> ref;
  std::optional<std::string> text;    // add: the TEXT argument
  bool replace = false;               // add --replace
  bool json = false;                  // show --json
  std::optional<std::string> verses;  // show --text[=MODULE]
  bool yes = false;                   // rm --yes
  bool long_ = false;                 // show --long
};

// The status of a read that found no note to work on; kSuccess when it found one.
ExitStatus ComplainUnlessFound(const char* command, const NoteRead& read,
                               const NoteAddress& address, const CommandStreams& streams) {
  switch (read.lookup) {
    case NoteLookup::kFound:
      return ExitStatus::kSuccess;
    case NoteLookup::kNoNote:
      streams.err << "vellix " << command << ": there is no note on " << PeopleText(address.passage)
                  << " in " << PrintableText(address.code) << '\n';
      return ExitStatus::kNothingFound;
    case NoteLookup::kNoSet:
      streams.err << "vellix " << command << ": " << UnknownCodeText(address.code) << '\n';
      return ExitStatus::kFailure;
    case NoteLookup::kUnreadable:
      break;
  }
  streams.err << "vellix " << command << ": the library returned " << NoteName(address)
              << " in a block that cannot be read\n";
  return ExitStatus::kFailure;
}

// A text that was not saved, kept so that nothing typed is lost: in a file of unsaved/ beside the
// configuration, else, when that folder cannot take it and the text came from the editor, in the
// editor's own file, which is then left in place. The end of the message that says where
// ("; the text is kept in \"PATH\""), or why it could not be kept.
std::string KeepText(std::string_view text, const NoteSession& session, NoteEdit* edit) {
  std::string problem;
  std::optional<std::string> kept = KeepUnsavedNote(text, session.ConfigPath(), &problem);
  std::string said;
  if (!kept) {
    said = "; " + problem;
    if (edit == nullptr || edit->Path().empty()) return said + "; it was not kept";
    edit->Keep();
    kept = edit->Path();
  }
  // The whole path, which QuotedText would cut.
  return said + "; the text is kept in \"" + PrintableText(*kept) + '"';
}

// The lines of the editor's file that say what is edited, which are not saved: the note's name
// and, when the configuration names a Bible text, the verses of its passage.
std::vector<std::string> EditContext(const NoteWords& words, const NoteSession& session) {
  std::vector<std::string> lines = {"The note on " + PeopleText(words.address.passage) + " in " +
                                        PrintableText(words.address.code) + " (" +
                                        PrintableText(words.setName) + ").",
                                    "Lines that begin with \"" + std::string(kContextPrefix) +
                                        "\" are not saved; a note left empty saves nothing."};
  if (session.Configuration().bibleText.empty()) return lines;
  std::string problem;
  const std::unique_ptr<BibleText> text =
      OpenAskedText(kConfiguredText, session.Configuration(), &problem);
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const std::optional<Passage> passage =
      LookUpPassage(words.address.passage, kFullWidth, numbering);
  if (!text || !passage) {
    if (!text) lines.push_back("(no verse text: " + problem + ")");
    return lines;
  }
  lines.emplace_back();
  for (const std::string& line :
       VerseLines(*text, passage->first.index, passage->last.index, numbering)) {
    lines.push_back(line);
  }
  return lines;
}

// The text of a new note: the TEXT argument, else standard input when it is no terminal (one
// line end at its end taken off), else what the user writes in the editor (*edit then holds the
// editor's run, whose file a text that cannot be saved may need). nullopt with *problem, which
// names where a text typed in an editor that failed is kept.
std::optional<std::string> NewNoteText(const NoteWords& words, const NoteSession& session,
                                       std::unique_ptr<NoteEdit>* edit, std::string* problem) {
  if (words.text) {
    if (words.text->empty()) {
      *problem = "the text is empty, and a note left empty saves nothing; nothing was saved";
      return std::nullopt;
    }
    return *words.text;
  }
  if (!IsTerminal(STDIN_FILENO)) {
    std::string reason;
    std::optional<std::string> input = ReadDescriptorText(STDIN_FILENO, &reason);
    if (!input) {
      *problem = "cannot read standard input: " + reason + "; nothing was saved";
      return std::nullopt;
    }
    if (input->empty()) {
      *problem =
          "standard input is empty; give the note as TEXT or on standard input; nothing was saved";
      return std::nullopt;
    }
    return NoteOfFileText(*input);
  }
  *edit = std::make_unique<NoteEdit>("", EditContext(words, session), ProcessEnvironment);
  NoteEdit& done = **edit;
  if (!done.Finished()) {
    *problem = done.Problem() + "; nothing was saved" +
               (done.Changed() ? KeepText(*done.Text(), session, &done) : "");
    return std::nullopt;
  }
  if (done.Text()->empty()) {
    *problem = "the editor left no text; nothing was saved";
    return std::nullopt;
  }
  return done.Text();
}

// What a save may overwrite: whatever is there (add --replace), or only the note the command read
// before the text was typed, so that a note another process saved meanwhile is never lost.
struct SaveCondition {
  bool unconditional = false;
  std::optional<std::string> expected;  // the note read; nullopt when the passage had none
};

// Saves the note; a text the library cannot hold (a zero byte) is refused first. A text that is
// not saved, whether refused or held back because the note changed meanwhile, is kept in a file,
// whose path is shown (KeepText; edit is the editor's run the text came from, or nullptr).
ExitStatus SaveOrComplain(const char* command, const NoteAddress& address, const std::string& text,
                          const char* done, const SaveCondition& condition,
                          const NoteSession& session, NoteEdit* edit,
                          const CommandStreams& streams) {
  const bool zeroByte = text.find('\0') != std::string::npos;
  VxNoteChange change = VX_CHANGE_FAILED;
  if (!zeroByte) {
    session.BeforeChange();
    change = condition.unconditional
                 ? (SaveNote(address, text) ? VX_CHANGE_SAVED : VX_CHANGE_FAILED)
                 : SaveNoteIf(address, condition.expected, text);
  }
  if (change == VX_CHANGE_SAVED) {
    // A save over a note keeps the old text in the note's history.
    const bool over = std::string_view(done) != "Added";
    ReportChange(streams, command,
                 std::string(done) + ' ' + NoteName(address) +
                     (over ? "; the old text is kept (" + NoteCommand("log", address) + ")" : "") +
                     ".\n");
    RecordForUndo(session, {address.code, address.passage, over ? "replaced" : "added", text},
                  streams);
    return ExitStatus::kSuccess;
  }
  streams.err << "vellix " << command << ": ";
  if (zeroByte) {
    streams.err << "the text holds a zero byte, which a note cannot hold; nothing was saved";
  } else if (change == VX_CHANGE_CHANGED_MEANWHILE) {
    streams.err << "another command " << (condition.expected ? "changed " : "added ")
                << NoteName(address) << " meanwhile; it was left as it is, nothing was saved";
  } else {
    streams.err << NoteName(address) << " was not saved";
  }
  streams.err << KeepText(text, session, edit) << '\n';
  return ExitStatus::kFailure;
}

ExitStatus RunAdd(const NoteOptions& options, const NoteWords& words, const NoteSession& session,
                  const CommandStreams& streams) {
  const NoteAddress& address = words.address;
  const NoteRead existing = ReadNote(address);
  if (existing.lookup == NoteLookup::kFound && !options.replace) {
    streams.err << "vellix add: " << NoteName(address)
                << " exists already; vellix edit changes it, --replace replaces it\n";
    return ExitStatus::kFailure;
  }
  if (existing.lookup != NoteLookup::kNoNote && existing.lookup != NoteLookup::kFound) {
    return ComplainUnlessFound("add", existing, address, streams);
  }
  std::string problem;
  std::unique_ptr<NoteEdit> edit;
  const std::optional<std::string> text = NewNoteText(words, session, &edit, &problem);
  if (!text) {
    streams.err << "vellix add: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // Without --replace the passage had no note when it was read, and must still have none.
  return SaveOrComplain("add", address, *text,
                        existing.lookup == NoteLookup::kFound ? "Replaced" : "Added",
                        {options.replace, std::nullopt}, session, edit.get(), streams);
}

ExitStatus RunShow(const NoteOptions& options, const NoteWords& words, const NoteSession& session,
                   const CommandStreams& streams) {
  const NoteAddress& address = words.address;
  std::unique_ptr<BibleText> verses;
  if (options.verses) {
    std::string problem;
    verses = OpenAskedText(*options.verses, session.Configuration(), &problem);
    if (!verses) {
      streams.err << "vellix show: " << problem << '\n';
      return ExitStatus::kFailure;
    }
  }
  const NoteRead note = ReadNote(address);
  const ExitStatus status = ComplainUnlessFound("show", note, address, streams);
  if (status != ExitStatus::kSuccess) return status;
  if (options.json) {
    // {"code":"MYN","set":"MyNotes","ref":"Genesis 1:1-5","made":"2026-12-31T19:50:28Z",
    //  "changed":"2026-12-31T19:50:28Z","text":"In the beginning"}, as a line of the export.
    JsonWriter json(streams.out);
    json.BeginObject()
        .Key("code")
        .String(address.code)
        .Key("set")
        .String(words.setName)
        .Key("ref")
        .String(address.passage);
    // The dates as the export writes them, each left out where the history does not tell.
    const NoteDates dates = DatesOfNote(address);
    for (const auto& [key, time] : {std::pair{"made", dates.made}, {"changed", dates.changed}}) {
      if (time != 0) json.Key(key).String(IsoTimeText(time));
    }
    json.Key("text").String(note.text);
    json.EndObject();
    streams.out << '\n';
    return ExitStatus::kSuccess;
  }
  if (options.long_) streams.out << NoteDatesLine(address) << '\n';
  if (verses) {
    const VerseNumbering numbering = VerseNumbering::FromLibrary();
    if (const std::optional<Passage> passage =
            LookUpPassage(address.passage, kFullWidth, numbering)) {
      for (const std::string& line :
           VerseLines(*verses, passage->first.index, passage->last.index, numbering)) {
        streams.out << "    " << line << '\n';
      }
      streams.out << '\n';
    }
  }
  streams.out << note.text;
  if (note.text.empty() || note.text.back() != '\n') streams.out << '\n';
  return ExitStatus::kSuccess;
}

ExitStatus RunEdit(const NoteOptions&, const NoteWords& words, const NoteSession& session,
                   const CommandStreams& streams) {
  const NoteAddress& address = words.address;
  const NoteRead note = ReadNote(address);
  if (note.lookup != NoteLookup::kFound && note.lookup != NoteLookup::kNoNote) {
    return ComplainUnlessFound("edit", note, address, streams);
  }
  NoteEdit edit(note.text, EditContext(words, session), ProcessEnvironment);
  if (!edit.Finished()) {
    streams.err << "vellix edit: " << edit.Problem() << "; " << NoteName(address)
                << " was left as it was"
                << (edit.Changed() ? KeepText(*edit.Text(), session, &edit) : "") << '\n';
    return ExitStatus::kFailure;
  }
  const std::optional<std::string>& edited = edit.Text();
  if (*edited == note.text && note.lookup == NoteLookup::kFound) {
    streams.err << "vellix edit: no change to " << NoteName(address) << '\n';
    return ExitStatus::kSuccess;
  }
  // An empty text saves nothing, in edit as in add: a note is never emptied or made empty here.
  if (edited->empty()) {
    streams.err << "vellix edit: the editor left no text; "
                << (note.lookup == NoteLookup::kFound
                        ? NoteName(address) + " was left as it was (vellix rm deletes a note)"
                        : std::string("nothing was saved"))
                << '\n';
    return ExitStatus::kFailure;
  }
  const bool found = note.lookup == NoteLookup::kFound;
  return SaveOrComplain("edit", address, *edited, found ? "Saved" : "Added",
                        {false, found ? std::optional<std::string>(note.text) : std::nullopt},
                        session, &edit, streams);
}

ExitStatus RunRm(const NoteOptions& options, const NoteWords& words, const NoteSession& session,
                 const CommandStreams& streams) {
  const NoteAddress& address = words.address;
  const NoteRead note = ReadNote(address);
  const ExitStatus found = ComplainUnlessFound("rm", note, address, streams);
  if (found != ExitStatus::kSuccess) return found;
  if (!Confirmed("Delete " + NoteName(address) + " (" + FirstLine(note.text) + ")?", options.yes,
                 streams)) {
    streams.err << "vellix rm: " << NoteName(address) << " was left as it is\n";
    return ExitStatus::kNothingFound;
  }
  session.BeforeChange();
  // Only the note as read: one another command saved meanwhile is not deleted unseen.
  if (DeleteNoteIf(address, note.text) != VX_CHANGE_DELETED) {
    streams.err << "vellix rm: " << NoteName(address) << " was not deleted\n";
    return ExitStatus::kFailure;
  }
  std::string report = "Deleted " + NoteName(address) + ". It held:\n" + PrintableLines(note.text);
  report += NoteCommand("restore", address) + " brings it back (vellix undo too).\n";
  ReportChange(streams, "rm", report);
  RecordForUndo(session, {address.code, address.passage, "deleted", ""}, streams);
  return ExitStatus::kSuccess;
}

using NoteRunner = ExitStatus (*)(const NoteOptions&, const NoteWords&, const NoteSession&,
                                  const CommandStreams&);

CLI::App* AddNoteCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                         const char* name, const char* description,
                         const std::shared_ptr<NoteOptions>& options, NoteRunner run) {
  CLI::App* command = AddNoteSessionCommand(
      app, choice, global, name, description,
      [options, run, name, &global](NoteSession& session, const CommandStreams& streams) {
        ExitStatus refused = ExitStatus::kNothingFound;
        const std::optional<NoteWords> words =
            ReadNoteWords(name, TypedNoteWords({options->set, options->ref, options->text}, global),
                          run == RunAdd, session, streams, &refused);
        if (!words) return refused;
        return run(*options, *words, session, streams);
      });
  AddNoteWordArguments(*command, options->set, options->ref);
  return command;
}

}  // namespace

void AddNoteCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto addOptions = std::make_shared<NoteOptions>();
  CLI::App* add =
      AddNoteCommand(app, choice, global, "add", "Add a note on a passage", addOptions, RunAdd);
  add->add_option("TEXT", addOptions->text,
                  "The note; without it, standard input, or the editor ($VISUAL, $EDITOR) on a "
                  "terminal");
  add->add_flag("--replace", addOptions->replace, "Replace a note that is there already");
  add->footer(
      "Examples:\n"
      "  vellix add MYN 'Gen 1:1-5' 'In the beginning'   a note on a span\n"
      "  echo 'My shepherd' | vellix add MYN 'Ps 23'      the note from standard input\n"
      "  vellix add MYN 'Jude 3'                          written in $EDITOR\n"
      "  vellix add --replace MYN 'Gen 1:1' 'New text'    replacing the note there\n"
      "  vellix add Rom 8:28 'All things'                 unquoted, in the default set\n"
      "A text that is not saved (the editor failed, the library refused it) is kept in a file\n"
      "whose path the message gives.\n"
      "Exit status: 0 added (also when standard output cannot take the report, which then goes\n"
      "to standard error), 1 REF names no passage, 2 usage error, 3 failure (unknown CODE, a note\n"
      "there already, a message of the library).");

  const auto showOptions = std::make_shared<NoteOptions>();
  CLI::App* show = AddNoteCommand(app, choice, global, "show", "Show a note", showOptions, RunShow);
  show->add_flag("--json", showOptions->json,
                 "Write the note as a JSON object: code, set, ref, made, changed, text (a line of "
                 "the export)");
  show->add_flag("--long,-l", showOptions->long_,
                 "First a line with the note's passage, set and dates (made, changed; UTC)");
  AddTextOption(*show, showOptions->verses);
  show->footer(
      "Examples:\n"
      "  vellix show MYN 'Gen 1:1-5'\n"
      "  vellix show MYN 'Genesis 1:1-5' > note.txt\n"
      "  vellix show --long MYN 'Gen 1:1'\n"
      "Exit status: 0 shown, 1 no such note or REF names no passage, 2 usage error, 3 failure.");

  CLI::App* edit =
      AddNoteCommand(app, choice, global, "edit",
                     "Edit a note in $VISUAL or $EDITOR (a new note when there is none)",
                     std::make_shared<NoteOptions>(), RunEdit);
  edit->footer(
      "Examples:\n"
      "  vellix edit MYN 'Gen 1:1-5'\n"
      "  EDITOR='nano -w' vellix edit MYN 'Ps 23'\n"
      "VISUAL, else EDITOR, is split at blanks and run without a shell; vi when both are unset.\n"
      "A text that is not saved (the editor ended with another status than 0, the library\n"
      "refused it) is kept in a file whose path the message gives: beside the configuration in\n"
      "unsaved/, else the editor's own file is left in place.\n"
      "Exit status: 0 saved or unchanged, 1 REF names no passage, 2 usage error, 3 failure.");

  const auto rmOptions = std::make_shared<NoteOptions>();
  CLI::App* rm = AddNoteCommand(app, choice, global, "rm", "Delete a note (it stays in the trash)",
                                rmOptions, RunRm);
  rm->add_flag("--yes,-y", rmOptions->yes, "Delete without asking on a terminal");
  rm->footer(
      "Examples:\n"
      "  vellix rm MYN 'Gen 1:1-5'\n"
      "  vellix rm --yes MYN 'Gen 1:1'\n"
      "rm shows the text it deleted; the note stays in the note set's trash (vellix trash), from\n"
      "which vellix restore or vellix undo brings it back. On a terminal it asks first.\n"
      "Exit status: 0 deleted, 1 no such note, REF names no passage or not confirmed, 2 usage\n"
      "error, 3 failure.");
}

}  // namespace vellix::cli
