/*
 * Writes notes out as JSON lines, a JSON array or Markdown, and reads an export back into the note
 * sets. An export asks the library for the notes, orders them by set, turns them into ArchivedNote
 * values and prints those; an import leads from ArchivedNote through an ImportPlan to one batch
 * save. The import's phases depend on their order: the input is read, its notes are checked and
 * planned, missing sets are made and the session reopened, and then the notes are saved.
 */
#include "commands/archive_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "commands/reference_argument.h"
#include "config/vellix_configuration.h"
#include "host/library_block.h"
#include "host/note_address.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "host/note_sets.h"
#include "host/passage_notes.h"
#include "host/set_choice.h"
#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "text/input_text.h"
#include "text/note_archive.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "text/utc_time.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The longest note the library saves: its text and a zero fill the note block.
constexpr std::size_t kLongestNote = kNoteBlockSize - 1;
// Problems of an import shown one by one before the rest are counted.
constexpr std::size_t kProblemsShown = 20;

// Shared by both commands, each of which has its own instance and sets just the fields that belong
// to it.
struct ArchiveOptions {
  std::string file;  // import: the export to read, "-" for standard input
  bool json = false;
  bool markdown = false;
  std::optional<std::string> code;     // export --code
  std::optional<std::string> passage;  // export --passage
  bool dryRun = false;
  bool createSets = false;
  std::vector<std::string> moreWords;  // export: the rest of an unquoted --passage
};

// Where a passage begins: book and chapter choose the Markdown headings, index is the sort key.
struct PassageStart {
  std::uint16_t book = 0, chapter = 0;
  VerseIndex index = 0;
};

PassageStart StartOf(const std::string& passage, const VerseNumbering& numbering) {
  PassageStart start;
  std::uint16_t verse = 0;
  GET_RANGE_VALUES(passage.c_str(), &start.book, &start.chapter, &verse, nullptr, nullptr);
  start.index = numbering.IndexOf(start.book, start.chapter, verse);
  return start;
}

// The dates of a note for its Markdown: "*Made 2026-01-01 09:30 UTC, changed 2026-02-03 18:00
// UTC*", either alone when the other is not known; empty when neither is.
std::string MarkdownDates(const ArchivedNote& note) {
  std::string dates;
  if (note.made != 0) dates = "Made " + ChangeTimeText(note.made);
  if (note.changed != 0) {
    dates += (dates.empty() ? "Changed " : ", changed ") + ChangeTimeText(note.changed);
  }
  return dates.empty() ? dates : "*" + dates + "*";
}

// # Notes, then a heading per book and per chapter, each note under its first verse's:
// **Genesis 1:1-5** (MYN, MyNotes), its dates in a line of their own when known, and its text.
void WriteMarkdown(std::ostream& out, std::vector<ArchivedNote> notes) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  // The sort is stable, so notes that begin at the same verse keep the order they came in, which
  // is set by set.
  std::stable_sort(notes.begin(), notes.end(), [&](const ArchivedNote& a, const ArchivedNote& b) {
    return StartOf(a.ref, numbering).index < StartOf(b.ref, numbering).index;
  });
  out << "# Notes\n";
  // Zero stands for no heading written yet. After a new book the chapter goes back to zero, so
  // that Exodus 1 gets its heading even when the last one written was Genesis 1.
  std::uint16_t book = 0, chapter = 0;
  for (const ArchivedNote& note : notes) {
    const PassageStart start = StartOf(note.ref, numbering);
    const std::string bookName = BookName(start.book, kFullWidth);
    if (start.book != book) {
      out << "\n## " << bookName << '\n';
      book = start.book;
      chapter = 0;
    }
    // A note on a whole book stands under the book's heading.
    if (note.ref != bookName && start.chapter != chapter) {
      out << "\n### " << bookName << ' ' << start.chapter << '\n';
      chapter = start.chapter;
    }
    out << "\n**" << note.ref << "** (" << note.code;
    if (!note.set.empty()) out << ", " << note.set;
    out << ")\n\n";
    if (const std::string dates = MarkdownDates(note); !dates.empty()) out << dates << "\n\n";
    out << note.text << '\n';
  }
}

// Settles the set and the passage first, since a mistake there ends the run before anything is
// written. From then on a shortcoming is reported and kept in status while the export goes on, so
// the output holds what could be read and the exit status still tells that it is incomplete.
ExitStatus RunExport(const ArchiveOptions& options, NoteSession& session,
                     const CommandStreams& streams) {
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  std::optional<std::string> code;
  if (options.code) {
    std::string problem;
    const std::optional<NoteSetSummary> set = ChooseOpenSet(*options.code, sets, session, &problem);
    if (!set) {
      streams.err << "vellix export: " << problem << '\n';
      return ExitStatus::kFailure;
    }
    // The option may have named the set by its name; from here on its code is used.
    code = set->code;
  }
  std::optional<Passage> passage;
  if (options.passage) {
    ExitStatus refused = ExitStatus::kNothingFound;
    std::vector<std::string> rest;
    // CLI11 gives --passage one word, so an unquoted Rom 8 arrives as passage "Rom" with "8" in
    // moreWords. What is not used up as part of the passage comes back in rest and is refused
    // below.
    passage = ReadPassageThenWords("export", *options.passage, options.moreWords, 0,
                                   VerseNumbering::FromLibrary(), streams.err, &refused, &rest);
    if (!passage) return refused;
    if (!rest.empty()) {
      std::string words;
      for (const std::string& word : rest) words += (words.empty() ? "" : " ") + word;
      streams.err << "vellix export: " << QuotedText(words)
                  << " is more than export takes (vellix export [--passage PASSAGE])\n";
      return ExitStatus::kUsage;
    }
  } else if (!options.moreWords.empty()) {
    streams.err << "vellix export: " << QuotedText(options.moreWords.front())
                << " is more than export takes; a passage follows --passage\n";
    return ExitStatus::kUsage;
  }
  // Two sets behind one code do not stop the export, but they make it end with a failure, because
  // the notes of one of them may be lacking.
  ExitStatus status = WarnOfSharedCodes("export", sets, code, streams.err) ? ExitStatus::kFailure
                                                                           : ExitStatus::kSuccess;
  const std::map<std::string, std::string> names = SetNamesByCode(sets);
  // Every note of the sets (inside or overlapping the passage), whole references and texts, in
  // Bible order; of two sets behind one code only the first set's note on a passage.
  const std::optional<PassageNotes> found =
      passage
          ? NotesOfPassages({passage->text}, code.value_or(""), std::uint32_t{VX_NOTE_MAX_LENGTH})
          : NotesOfSets(code.value_or(""), std::uint32_t{VX_NOTE_MAX_LENGTH});
  if (!found) return ExitStatus::kFailure;  // the library has said why
  if (found->cut) {
    streams.err << "vellix export: " << (passage ? passage->text : std::string("a book"))
                << " holds more notes than one answer of the library holds; the export lacks "
                   "some of them\n";
    status = ExitStatus::kFailure;
  }
  // Set by set, in the order the sets are opened, each set's notes in Bible order.
  std::map<std::string, std::size_t> setPlace;
  // A set without a code takes no place, and emplace ignores a code that is there already, so sets
  // sharing a code share the first one's place. Codes MYN, none, ABC give MYN place 0 and ABC
  // place 1.
  for (const NoteSetSummary& set : sets) {
    if (set.code) setPlace.emplace(*set.code, setPlace.size());
  }
  const auto placeOf = [&](const PassageNote& note) {
    const auto place = setPlace.find(note.code);
    // A note whose code belongs to no listed set sorts after the others.
    return place == setPlace.end() ? setPlace.size() : place->second;
  };
  std::vector<PassageNote> bySet = found->notes;
  // The comparison looks at the set's place alone; the Bible order within a set survives because
  // the sort is stable.
  std::stable_sort(bySet.begin(), bySet.end(), [&](const PassageNote& a, const PassageNote& b) {
    return placeOf(a) < placeOf(b);
  });
  std::vector<ArchivedNote> notes;
  for (const PassageNote& note : bySet) {
    // A code of another length reaches no note through a request, so an import could not take it.
    if (note.code.size() != kCodeLength) {
      streams.err << "vellix export: the note " << QuotedText(note.code + ":" + note.ref)
                  << " cannot be read, so it is not in the export\n";
      status = ExitStatus::kFailure;
      continue;
    }
    const auto name = names.find(note.code);
    notes.push_back({note.code, note.ref, note.text,
                     name == names.end() ? std::string() : name->second, note.made, note.changed});
  }
  // Without a locked set, no note found is no proof that there is none.
  if (notes.empty() && status == ExitStatus::kSuccess && !session.LockedSetLeftOut()) {
    if (passage) {
      streams.err << "vellix export: no notes in " << passage->text << '\n';
    } else {
      streams.err << "vellix export: the open note sets hold no note\n";
    }
    return ExitStatus::kNothingFound;
  }
  // Tested before the JSON forms, so --markdown wins when --json is given as well.
  if (options.markdown) {
    WriteMarkdown(streams.out, std::move(notes));
    return status;
  }
  JsonWriter json(streams.out);
  // Without the array each object is a value of its own, ended by a newline in the loop, so the
  // output can be read line by line.
  if (options.json) json.BeginArray();
  for (const ArchivedNote& note : notes) {
    WriteArchivedNote(json, note);
    if (!options.json) streams.out << '\n';
  }
  if (options.json) {
    json.EndArray();
    streams.out << '\n';
  }
  return status;
}

// A set the import makes (--create-sets) for a code no open set has.
struct NewSet {
  std::string code;  // upper-cased
  std::string name;  // the export's name for it, else the code
};

// What saving a note would do: kAdd when the passage has no note in the set, kReplace when the
// text there differs, kLeave when it is the same byte for byte. Notes to leave are counted but not
// sent to the library.
enum class ImportAction { kAdd, kReplace, kLeave };

// The note is a pointer into the ArchiveReading that was checked, which therefore has to outlive
// the plan and stay unchanged.
struct PlannedNote {
  const ArchivedNote* note;
  NoteAddress address;
  ImportAction action;
};

// Gathers everything an import would do without changing a note or a set. Check is called once for
// each note, then CheckMissingSets once; newSets and planned may be acted on only when problems is
// empty, since a note that fails a check is left out of planned.
class ImportPlan {
 public:
  ImportPlan(const NoteSession& session, const ArchiveOptions& options)
      : session_(session), options_(options), sets_(session.NoteSets()) {}

  // Checks a note as the library would before it saves (code, reference, zero bytes, length) and
  // plans what its save would do.
  void Check(const ArchivedNote& note) {
    // Each failing check returns at once, so a note adds at most one problem here, and its line
    // number leads the message.
    const std::string where = "line " + std::to_string(note.line) + ": ";
    if (note.code.size() != kCodeLength) {
      return Problem(where + "the code " + QuotedText(note.code) + " does not have 3 characters");
    }
    const ReferenceReading reading = ReadReference(note.ref);
    if (!reading.problem.empty()) return Problem(where + ReferenceProblemText(note.ref, reading));
    if (reading.passages.size() != 1) {
      return Problem(where + "the ref " + QuotedText(note.ref) + " is a list, not one passage");
    }
    // The text is handed to the library as a C string, which would end at the first zero byte and
    // lose the rest.
    if (note.text.find('\0') != std::string::npos)
      return Problem(where + "the text holds a zero byte");
    // The limit counts bytes, not characters, and a text of exactly kLongestNote bytes passes.
    if (note.text.size() > kLongestNote) {
      return Problem(where + "the text has " + std::to_string(note.text.size()) +
                     " bytes; a note holds at most " + std::to_string(kLongestNote));
    }
    // A note without a changed time is changed by the import, now: it cannot have been made later.
    if (note.changed == 0 && note.made > now_) {
      return Problem(where + "the note was made (" + IsoTimeText(note.made) +
                     ") after now, and the export does not say when it was changed");
    }
    std::string unknown;
    // What is put in unknown goes unused: a code without an open set is collected below and
    // reported by CheckMissingSets, once for the code instead of once for each note.
    std::optional<std::string> code = OpenSetCode(note.code, sets_, &unknown);
    ImportAction action = ImportAction::kAdd;
    if (code) {
      // Without an address the action stays kAdd for the moment; the same lookup after this branch
      // then reports the problem.
      const std::optional<NoteAddress> address = AddressOf(*code, reading.passages.front());
      if (const std::optional<std::string> there = address ? NoteThere(*address) : std::nullopt) {
        action = *there == note.text ? ImportAction::kLeave : ImportAction::kReplace;
      }
    } else {
      // Upper-casing makes myn and MYN in one export ask for a single new set. An export that
      // gives no set name has the code serve as the name.
      code = UpperCased(note.code);
      NoteMissingSet(*code, note.set.empty() ? *code : note.set);
    }
    const std::optional<NoteAddress> address = AddressOf(*code, reading.passages.front());
    if (!address) return Problem(where + QuotedText(note.ref) + " names no passage");
    planned_.push_back({&note, *address, action});
  }

  // After every note is checked: the codes no open set has, unless the import makes their sets.
  void CheckMissingSets() {
    if (newSets_.empty()) return;
    // Without --create-sets the missing codes make one problem that lists them together, and
    // whether the sets could be made is not looked into.
    if (!options_.createSets) {
      std::string listed;
      for (const NewSet& set : newSets_) {
        listed += (listed.empty() ? "" : ", ") + QuotedText(set.code) + " (set " +
                  QuotedText(set.name) + ")";
      }
      return Problem("no open note set has the code" +
                     std::string(newSets_.size() == 1 ? " " : "s ") + listed +
                     "; --create-sets makes them, or vellix create NAME --code CODE" +
                     LockedSetsText(sets_));
    }
    // Each set gets at most one problem, from the first test that fails. The name is checked
    // before a path is built from it, and a locked set is recognised before the file test, whose
    // advice to open the set would not help while another program holds it.
    for (const NewSet& set : newSets_) {
      if (const std::optional<std::string> why = CodeProblem(set.code)) {
        Problem("the set " + QuotedText(set.name) + " cannot be made with the code " +
                QuotedText(set.code) + ": " + *why);
      } else if (const std::optional<std::string> bad = NoteSetNameProblem(set.name)) {
        Problem("the set " + QuotedText(set.name) + " cannot be made: " + *bad);
      } else if (std::find(session_.LockedSets().begin(), session_.LockedSets().end(), set.name) !=
                 session_.LockedSets().end()) {
        Problem("the set " + QuotedText(set.name) +
                " is locked by another program; import once that program is done with it");
      } else if (::access(session_.NoteSetPath(set.name).c_str(), F_OK) == 0) {
        Problem("the notes folder holds a set " + QuotedText(set.name) +
                " that is not open; vellix open " + PrintableText(set.name) + " opens it");
      }
    }
  }

  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<NewSet>& newSets() const { return newSets_; }
  const std::vector<PlannedNote>& planned() const { return planned_; }

 private:
  void Problem(std::string problem) { problems_.push_back(std::move(problem)); }
  // The text of the note at address, nullopt without one. The notes of a set are read once, in one
  // answer a book at a time; a note the answer could not hold is read by itself.
  std::optional<std::string> NoteThere(const NoteAddress& address) {
    auto set = notesThere_.find(address.code);
    if (set == notesThere_.end()) {
      const std::optional<PassageNotes> notes =
          NotesOfSets(address.code, std::uint32_t{VX_NOTE_MAX_LENGTH});
      // The entry is made even when the read failed, so the set is not asked for again; whole then
      // stays false and its notes are looked up one at a time.
      NotesThere& there = notesThere_[address.code];
      there.whole = notes && !notes->cut;
      if (notes) {
        for (const PassageNote& each : notes->notes) there.texts.emplace(each.ref, each.text);
      }
      set = notesThere_.find(address.code);
    }
    // Found by spelling: the passage of the address has to be written just as the library writes
    // the reference in its answer.
    const auto text = set->second.texts.find(address.passage);
    if (text != set->second.texts.end()) return text->second;
    // A missing entry proves that there is no note only if the answer held the whole set.
    if (set->second.whole) return std::nullopt;
    const NoteRead read = ReadNote(address);
    if (read.lookup != NoteLookup::kFound) return std::nullopt;
    return read.text;
  }

  // What one read of a set gave, kept so that an import of many notes does not read the set again
  // for each.
  struct NotesThere {
    std::map<std::string, std::string> texts;  // whole reference -> text
    bool whole = false;                        // texts holds every note of the set
  };
  std::map<std::string, NotesThere> notesThere_;  // by code
  void NoteMissingSet(const std::string& code, const std::string& name) {
    // The first name an export gives for a code stands; other names for the same code further on
    // are ignored. The sets keep the order in which their codes first appear.
    for (const NewSet& set : newSets_) {
      if (set.code == code) return;
    }
    newSets_.push_back({code, name});
  }

  // Both are references, so the session and the options have to outlive the plan.
  const NoteSession& session_;
  const ArchiveOptions& options_;
  // Taken once, so that all notes of an import are measured against the same moment.
  const std::int64_t now_ = static_cast<std::int64_t>(std::time(nullptr));
  // The sets as they were when the plan was made; sets created afterwards do not appear here.
  std::vector<NoteSetSummary> sets_;
  std::vector<std::string> problems_;
  std::vector<NewSet> newSets_;
  std::vector<PlannedNote> planned_;
};

const char* ActionName(ImportAction action) {
  switch (action) {
    case ImportAction::kAdd:
      return "add";
    case ImportAction::kReplace:
      return "replace";
    // Leaves the switch for the return below, which also gives the function a value for a number
    // outside the enumeration.
    case ImportAction::kLeave:
      break;
  }
  return "leave";
}

// The sets of --create-sets, each made with its code and listed; then the files are opened again.
bool MakeNewSets(const std::vector<NewSet>& newSets, NoteSession& session,
                 const CommandStreams& streams) {
  for (const NewSet& set : newSets) {
    const NewNoteSet made = MakeNoteSet(set.name, set.code);
    // A set made under another code counts as a failure as well: the planned addresses already
    // carry the code asked for and would not reach it.
    if (made.result == VX_SET_NOT_MADE || made.code != set.code) {
      streams.err << "vellix import: the set " << QuotedText(set.name) << " with the code "
                  << set.code << " could not be made; no note was imported\n";
      return false;
    }
    ReportChange(
        streams, "import",
        "Created the note set " + PrintableText(set.name) + " with code " + set.code + ".\n");
  }
  std::string problem;
  // The session opened its files before the new sets existed, so it has to open them again before
  // notes can be saved there. An import that makes no set skips this.
  if (!newSets.empty() && !session.Reopen(&problem)) {
    streams.err << "vellix import: " << problem << "; no note was imported\n";
    return false;
  }
  return true;
}

ExitStatus RunImport(const ArchiveOptions& options, NoteSession& session,
                     const CommandStreams& streams) {
  const bool fromInput = options.file == "-";
  const std::string shownName = fromInput ? "standard input" : QuotedText(options.file);
  std::string reason;
  const std::optional<std::string> text =
      fromInput ? ReadDescriptorText(STDIN_FILENO, &reason) : ReadFileText(options.file, &reason);
  if (!text) {
    streams.err << "vellix import: cannot read " << shownName << ": " << reason << '\n';
    return ExitStatus::kFailure;
  }
  // Owns the notes that the plan, and later the batch, point to, so it has to stay alive until the
  // save is done.
  const ArchiveReading reading = ReadNoteArchive(*text);
  if (!reading.problem.empty()) {
    streams.err << "vellix import: " << shownName << ", " << reading.problem
                << "; nothing was imported\n";
    return ExitStatus::kFailure;
  }
  // Every note is checked before the first is saved, and every problem is named, so a faulty
  // export changes nothing and is mended in one go.
  ImportPlan plan(session, options);
  for (const ArchivedNote& note : reading.notes) plan.Check(note);
  plan.CheckMissingSets();
  if (!plan.problems().empty()) {
    const std::vector<std::string>& problems = plan.problems();
    // With 23 problems, 20 are printed and the line after the loop says "and 3 more".
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
      streams.err << "vellix import: " << shownName << ", " << problems[i] << '\n';
    }
    if (problems.size() > kProblemsShown) {
      streams.err << "vellix import: and " << problems.size() - kProblemsShown << " more\n";
    }
    streams.err << "vellix import: nothing was imported\n";
    return ExitStatus::kFailure;
  }
  // Reading a missing action through operator[] gives 0, so the reports need no test for actions
  // that did not occur.
  std::map<ImportAction, std::size_t> counts;
  for (const PlannedNote& planned : plan.planned()) ++counts[planned.action];

  // Placed after the checks and before the first change, so a dry run refuses the same faulty
  // exports as a real import does.
  if (options.dryRun) {
    for (const NewSet& set : plan.newSets()) {
      streams.out << "create the note set " << PrintableText(set.name) << " with code " << set.code
                  << '\n';
    }
    for (const PlannedNote& planned : plan.planned()) {
      streams.out << ActionName(planned.action) << ' ' << planned.address.code << ' '
                  << planned.address.passage << '\n';
    }
    streams.out << "Would add " << counts[ImportAction::kAdd] << ", replace "
                << counts[ImportAction::kReplace] << " and leave " << counts[ImportAction::kLeave]
                << " as they are; nothing was changed.\n";
    return ExitStatus::kSuccess;
  }

  if (!MakeNewSets(plan.newSets(), session, streams)) return ExitStatus::kFailure;
  // Owns the strings whose c_str() pointers go into the batch. It is filled completely before the
  // batch is built, because a vector that grows moves its strings, and a short string's characters
  // move with it. The entries of saving match it index by index.
  std::vector<std::string> requests;
  std::vector<const PlannedNote*> saving;
  for (const PlannedNote& planned : plan.planned()) {
    if (planned.action == ImportAction::kLeave) continue;
    requests.push_back(planned.address.Request());
    saving.push_back(&planned);
  }
  // Each note with the dates its export gives: a date it does not give is 0, which the library
  // reads as made by the import's save (made), or now (changed).
  std::vector<VxDatedNoteToSave> batch;
  batch.reserve(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const ArchivedNote& note = *saving[i]->note;
    batch.push_back({requests[i].c_str(), note.text.c_str(), note.made, note.changed});
  }
  // One write transaction per note set: each set takes all of its notes or none.
  if (!batch.empty()) session.BeforeChange();
  const std::size_t saved =
      batch.empty() ? 0 : VxSaveDatedNotes(batch.data(), static_cast<std::uint32_t>(batch.size()));
  std::size_t replaced = counts[ImportAction::kReplace];
  ExitStatus status = ExitStatus::kSuccess;
  // The library gives back a count, not which notes it saved, so how many were replaced is unknown
  // after a partial save and is left out of the report. With 12 notes sent and 5 saved, the
  // message speaks of 7 of the 12.
  if (saved != batch.size()) {
    streams.err << "vellix import: " << batch.size() - saved << " of the " << batch.size()
                << " notes were not saved; each note set whose notes were not saved is as it was\n";
    status = ExitStatus::kFailure;
    replaced = 0;
  }
  // Five notes added, two replaced and one left give "Imported 7 notes, 2 of them in place of a
  // note that was there; 1 was there already as it is."
  std::string report = "Imported " + std::to_string(saved) + (saved == 1 ? " note" : " notes");
  if (replaced > 0) {
    report += ", " + std::to_string(replaced) + " of them in place of a note that was there";
  }
  if (counts[ImportAction::kLeave] > 0) {
    const std::size_t left = counts[ImportAction::kLeave];
    report += "; " + std::to_string(left) +
              (left == 1 ? " was there already as it is" : " were there already as they are");
  }
  ReportChange(streams, "import", report + ".\n");
  return status;
}

using ArchiveRunner = ExitStatus (*)(const ArchiveOptions&, NoteSession&, const CommandStreams&);

// Registers a command whose callback shares ownership of the options, so the fields CLI11 parses
// into are still there when the command runs. global is held by reference and has to outlive the
// application's commands.
CLI::App* AddArchiveCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                            const char* name, const char* description,
                            const std::shared_ptr<ArchiveOptions>& options, ArchiveRunner run) {
  return AddNoteSessionCommand(
      app, choice, global, name, description,
      [options, run, &global](NoteSession& session, const CommandStreams& streams) {
        // Copied when the command runs, because VellixApp::Run fills moreWords after parsing, long
        // after this registration.
        options->moreWords = global.moreWords;
        return run(*options, session, streams);
      });
}

}  // namespace

void AddArchiveCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto exportOptions = std::make_shared<ArchiveOptions>();
  CLI::App* exporting =
      AddArchiveCommand(app, choice, global, "export",
                        "Write every note of the open sets: one JSON object a line (code, set, "
                        "ref, made, changed, text)",
                        exportOptions, RunExport);
  exporting->add_flag("--json", exportOptions->json, "Write one JSON array of the same objects");
  exporting->add_flag("--markdown", exportOptions->markdown,
                      "Write a readable Markdown text instead: the notes by book and chapter");
  exporting->add_option("--code", exportOptions->code,
                        "The notes of the set with this code (or name) only");
  exporting->add_option("--passage", exportOptions->passage,
                        "The notes inside or overlapping this passage only (Rom 8, Gen 1:1-5), "
                        "quoted or not");
  // Without this, VellixApp::Run would refuse the extra words before the command starts; with it,
  // RunExport has to refuse the ones that belong to no passage.
  exporting->allow_extras();  // the rest of an unquoted --passage
  exporting->footer(
      "Examples:\n"
      "  vellix export > notes.jsonl\n"
      "  vellix export --code MYN --json | jq -r '.[].ref'\n"
      "  vellix export --markdown > notes.md\n"
      "  vellix export --passage 'Rom 8' --markdown\n"
      "A line: {\"code\":\"MYN\",\"set\":\"MyNotes\",\"ref\":\"Genesis 1:1-5\",\n"
      "\"made\":\"2026-01-01T09:30:00Z\",\"changed\":\"2026-02-03T18:00:00Z\",\"text\":\"In the "
      "beginning\"}.\n"
      "made and changed are UTC times from the note's history, left out when it does not tell.\n"
      "Text is kept byte for byte: UTF-8 as \\uXXXX escapes, other bytes 0x80-0xff as\n"
      "\\udc80-\\udcff.\n"
      "Exit status: 0 written, 1 no note or PASSAGE names no passage, 2 usage error, 3 failure\n"
      "(a note could not be read, a set shares its code with another, another program keeps a\n"
      "set locked): the export then holds every note it could read, and the message names what\n"
      "it lacks.");

  // A separate instance, so that the import's callback and options share nothing with the
  // export's.
  const auto importOptions = std::make_shared<ArchiveOptions>();
  CLI::App* importing =
      AddArchiveCommand(app, choice, global, "import",
                        "Save every note of an export, in place of a note on the same passage",
                        importOptions, RunImport);
  importing->add_option("FILE", importOptions->file, "An export, or - for standard input")
      ->required();
  importing->add_flag("--dry-run", importOptions->dryRun,
                      "List what would be added, replaced or left as it is, and change nothing");
  importing->add_flag("--create-sets", importOptions->createSets,
                      "Make a set for each code that no open set has, with that code and the "
                      "export's name for it");
  importing->footer(
      "Examples:\n"
      "  vellix import notes.jsonl\n"
      "  vellix import --dry-run notes.jsonl\n"
      "  ssh old-machine vellix export | vellix import --create-sets -\n"
      "Every note is checked first (code, reference, dates, text) and every problem named; a\n"
      "faulty file imports nothing.\n"
      "A note keeps the made and changed times its export gives; without a made time it counts\n"
      "as made when it was changed, without a changed time as changed now. A note replaced keeps\n"
      "its own made time; one that is there already as it is keeps its dates.\n"
      "Exit status: 0 imported, 2 usage error, 3 failure (a closed or unreadable input among\n"
      "them).");
}

}  // namespace vellix::cli
