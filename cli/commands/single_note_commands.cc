#include "commands/single_note_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/reference_argument.h"
#include "commands/text_editor.h"
#include "commands/unsaved_note.h"
#include "config/environment.h"
#include "host/note_address.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "passages/reference_spelling.h"
#include "text/input_text.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

struct NoteOptions {
  std::string code;
  std::string ref;
  std::optional<std::string> text;  // add: the TEXT argument
  bool replace = false;             // add --replace
};

void AddAddressArguments(CLI::App& command, NoteOptions& options) {
  command.add_option("CODE", options.code, "The code of the note set (vellix sets lists them)")
      ->check(NoteSetCodeText())
      ->required();
  command
      .add_option("REF", options.ref,
                  "The passage: a verse (Gen 1:1), a span (Gen 1:1-5), a chapter (Ps 119) or a "
                  "book (Jude)")
      ->required();
}

// The note's address, the code matched to an open set's without regard to case; nullopt after
// telling standard error that no open set has the code (*status kFailure) or that the reference
// names no passage or more than one, a note being on one (*status kNothingFound).
std::optional<NoteAddress> AddressOrComplain(const char* command, const NoteOptions& options,
                                             const NoteSession& session,
                                             const CommandStreams& streams, ExitStatus* status) {
  std::string problem;
  const std::optional<std::string> code = OpenSetCode(options.code, session.NoteSets(), &problem);
  if (!code) {
    streams.err << "vellix " << command << ": " << problem << '\n';
    *status = ExitStatus::kFailure;
    return std::nullopt;
  }
  *status = ExitStatus::kNothingFound;
  const std::optional<std::vector<std::string>> passages =
      ReadReferenceArgument(command, options.ref, streams.err);
  if (!passages) return std::nullopt;
  if (passages->size() != 1) {
    streams.err << "vellix " << command << ": " << QuotedText(options.ref)
                << " is a list; a note is on one passage\n";
    return std::nullopt;
  }
  std::optional<NoteAddress> address = AddressOf(*code, passages->front());
  if (!address) {
    streams.err << "vellix " << command << ": " << QuotedText(options.ref) << " names no passage\n";
  }
  return address;
}

// An unquoted "John 3:17" reaches vellix as REF "John" and TEXT "3:17": a note on all of John
// with the text 3:17 is surely not what was meant.
bool SplitReference(const NoteOptions& options, const CommandStreams& streams) {
  if (!options.text || !IsChapterAndVerseAlone(*options.text)) return false;
  const ReferenceReading whole = ReadReference(options.ref + " " + *options.text);
  if (!whole.problem.empty()) return false;
  streams.err << "vellix add: " << QuotedText(options.ref) << " and " << QuotedText(*options.text)
              << " read as one reference that the shell split in two; quote it: vellix add "
              << options.code << " '" << options.ref << ' ' << *options.text << "' TEXT\n";
  return true;
}

// "the note on Genesis 1:1-5 in MYN"
std::string NoteName(const NoteAddress& address) {
  return "the note on " + address.passage + " in " + PrintableText(address.code);
}

// The status of a read that found no note to work on; kSuccess when it found one.
ExitStatus ComplainUnlessFound(const char* command, const NoteRead& read,
                               const NoteAddress& address, const CommandStreams& streams) {
  switch (read.lookup) {
    case NoteLookup::kFound:
      return ExitStatus::kSuccess;
    case NoteLookup::kNoNote:
      streams.err << "vellix " << command << ": there is no note on " << address.passage << " in "
                  << PrintableText(address.code) << '\n';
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

// The text of a new note: the TEXT argument, else standard input when it is no terminal (one
// line end at its end taken off), else what the user writes in the editor (*edit then holds the
// editor's run, whose file a text that cannot be saved may need). nullopt with *problem, which
// names where a text typed in an editor that failed is kept.
std::optional<std::string> NewNoteText(const NoteOptions& options, const NoteSession& session,
                                       std::unique_ptr<NoteEdit>* edit, std::string* problem) {
  if (options.text) return *options.text;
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
  *edit = std::make_unique<NoteEdit>("", ProcessEnvironment);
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
  NoteChange change = NoteChange::kFailed;
  if (!zeroByte) {
    session.BeforeChange();
    change = condition.unconditional
                 ? (SaveNote(address, text) ? NoteChange::kSaved : NoteChange::kFailed)
                 : SaveNoteIf(address, condition.expected, text);
  }
  if (change == NoteChange::kSaved) {
    ReportChange(streams, command, std::string(done) + ' ' + NoteName(address) + ".\n");
    return ExitStatus::kSuccess;
  }
  streams.err << "vellix " << command << ": ";
  if (zeroByte) {
    streams.err << "the text holds a zero byte, which a note cannot hold; nothing was saved";
  } else if (change == NoteChange::kChangedMeanwhile) {
    streams.err << "another command " << (condition.expected ? "changed " : "added ")
                << NoteName(address) << " meanwhile; it was left as it is, nothing was saved";
  } else {
    streams.err << NoteName(address) << " was not saved";
  }
  streams.err << KeepText(text, session, edit) << '\n';
  return ExitStatus::kFailure;
}

ExitStatus RunAdd(const NoteOptions& options, const NoteAddress& address,
                  const NoteSession& session, const CommandStreams& streams) {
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
  const std::optional<std::string> text = NewNoteText(options, session, &edit, &problem);
  if (!text) {
    streams.err << "vellix add: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  // Without --replace the passage had no note when it was read, and must still have none.
  return SaveOrComplain("add", address, *text,
                        existing.lookup == NoteLookup::kFound ? "Replaced" : "Added",
                        {options.replace, std::nullopt}, session, edit.get(), streams);
}

ExitStatus RunShow(const NoteOptions&, const NoteAddress& address, const NoteSession&,
                   const CommandStreams& streams) {
  const NoteRead note = ReadNote(address);
  const ExitStatus status = ComplainUnlessFound("show", note, address, streams);
  if (status != ExitStatus::kSuccess) return status;
  streams.out << note.text;
  if (note.text.empty() || note.text.back() != '\n') streams.out << '\n';
  return ExitStatus::kSuccess;
}

ExitStatus RunEdit(const NoteOptions&, const NoteAddress& address, const NoteSession& session,
                   const CommandStreams& streams) {
  const NoteRead note = ReadNote(address);
  if (note.lookup != NoteLookup::kFound && note.lookup != NoteLookup::kNoNote) {
    return ComplainUnlessFound("edit", note, address, streams);
  }
  NoteEdit edit(note.text, ProcessEnvironment);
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
  if (edited->empty()) {
    streams.err << "vellix edit: the editor left no text; " << NoteName(address)
                << " was left as it was (vellix rm deletes a note)\n";
    return ExitStatus::kFailure;
  }
  const bool found = note.lookup == NoteLookup::kFound;
  return SaveOrComplain("edit", address, *edited, found ? "Saved" : "Added",
                        {false, found ? std::optional<std::string>(note.text) : std::nullopt},
                        session, &edit, streams);
}

ExitStatus RunRm(const NoteOptions&, const NoteAddress& address, const NoteSession& session,
                 const CommandStreams& streams) {
  const ExitStatus found = ComplainUnlessFound("rm", ReadNote(address), address, streams);
  if (found != ExitStatus::kSuccess) return found;
  session.BeforeChange();
  if (!DeleteNote(address)) {
    streams.err << "vellix rm: " << NoteName(address) << " was not deleted\n";
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "rm", "Deleted " + NoteName(address) + ".\n");
  return ExitStatus::kSuccess;
}

using NoteRunner = ExitStatus (*)(const NoteOptions&, const NoteAddress&, const NoteSession&,
                                  const CommandStreams&);

CLI::App* AddNoteCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                         const char* name, const char* description,
                         const std::shared_ptr<NoteOptions>& options, NoteRunner run) {
  CLI::App* command = AddNoteSessionCommand(
      app, choice, global, name, description,
      [options, run, name](NoteSession& session, const CommandStreams& streams) {
        if (SplitReference(*options, streams)) return ExitStatus::kUsage;
        ExitStatus refused = ExitStatus::kNothingFound;
        const std::optional<NoteAddress> address =
            AddressOrComplain(name, *options, session, streams, &refused);
        if (!address) return refused;
        return run(*options, *address, session, streams);
      });
  AddAddressArguments(*command, *options);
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
      "A text that is not saved (the editor failed, the library refused it) is kept in a file\n"
      "whose path the message gives.\n"
      "Exit status: 0 added (also when standard output cannot take the report, which then goes\n"
      "to standard error), 1 REF names no passage, 2 usage error, 3 failure (unknown CODE, a note\n"
      "there already, a message of the library).");

  CLI::App* show = AddNoteCommand(app, choice, global, "show", "Show a note",
                                  std::make_shared<NoteOptions>(), RunShow);
  show->footer(
      "Examples:\n"
      "  vellix show MYN 'Gen 1:1-5'\n"
      "  vellix show MYN 'Genesis 1:1-5' > note.txt\n"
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

  CLI::App* rm = AddNoteCommand(app, choice, global, "rm", "Delete a note",
                                std::make_shared<NoteOptions>(), RunRm);
  rm->footer(
      "Examples:\n"
      "  vellix rm MYN 'Gen 1:1-5'\n"
      "Exit status: 0 deleted, 1 no such note or REF names no passage, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
