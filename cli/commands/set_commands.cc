/*
 * Puts six subcommands for managing note sets on the CLI: they list, make, open, close and recode
 * sets and read or replace a set's summary record. AddSetCommands registers each one with its own
 * options object, which parsing fills and the matching Run function reads once a note session
 * exists. Most runners first turn what was typed into a set name through SetNameOf, then check
 * everything that could refuse the command, and change the library or the configuration last.
 * Results go to the output stream, warnings and refusals to the error stream, and the ExitStatus
 * tells "nothing found" from "failure".
 */
#include "commands/set_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "config/vellix_configuration.h"
#include "host/library_block.h"
#include "host/note_session.h"
#include "host/note_set_codes.h"
#include "host/note_sets.h"
#include "host/set_choice.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// One shape serves all the set commands; a command reads just the fields it registered an option
// for, and the rest keep their defaults. The optionals carry meaning by being empty: no summary
// makes the summary command show the record instead of replacing it, and no code leaves the choice
// to MakeNoteSet.
struct SetOptions {
  std::string name;
  std::optional<std::string> summary;  // summary --set TEXT
  std::optional<std::string> code;     // create --code, recode CODE
  bool json = false;
};

// Follows symbolic links and is true for a directory as well as a file. Every stat failure counts
// as "not there", including a folder that may not be searched.
bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// Why a set is not reached by requests; empty when it is.
std::string Unreachable(const NoteSetSummary& set) {
  // The order matters: the code is tested for presence before its length is read through the
  // optional. The last line is reached by elimination, when a code of the right length exists and
  // the set still is not reachable.
  if (set.reachable) return {};
  if (!set.code) return "no code: its summary record gives none";
  if (set.code->size() != kCodeLength) return "unreachable: its code is not 3 characters long";
  return "unreachable: a set listed before it has the same code";
}

// A row of the sets listing. missing, notOpened and refused come from one state value, so at most
// one of them is true; readOnly comes from a separate flag and can go with any of them.
struct ListedSet {
  NoteSetSummary summary;
  bool own = false;
  bool missing = false;    // listed, but its file is not there
  bool notOpened = false;  // listed since the command opened the sets
  bool refused = false;    // listed under a name the library refuses
  bool readOnly = false;   // its file or folder may not be written
  std::uint32_t notes = 0;
};

// Asks the library for the listed sets and turns its state and flag bits into ListedSet rows,
// keeping the library's order. An empty result stands both for a configuration without sets and
// for a list that could not be had.
std::vector<ListedSet> ListSets(NoteSession& session) {
  // A locked set is listed as such, so the list lacks nothing it could show; its notes are not
  // counted.
  const std::optional<std::vector<LibraryNoteSet>> listed =
      session.NeedingNoLockedSet([] { return ListNoteSets(VX_SETS_COUNT_NOTES); });
  std::vector<ListedSet> sets;
  if (!listed) return sets;  // the library has said why
  for (const LibraryNoteSet& set : *listed) {
    ListedSet entry;
    entry.summary.name = set.name;
    // The lock is asked about just for a set in the open state; a missing, refused or unopened set
    // already has its own reason for being out of use.
    entry.summary.locked = set.state == VX_SET_OPEN && session.IsLocked(set.name);
    // A code is taken over only when the summary record could be read and gives one. In all other
    // cases it stays nullopt, which prints as "---" or null and makes the set unreachable in the
    // next step.
    if (set.state == VX_SET_OPEN && (set.flags & VX_SET_NO_CODE) == 0 && !entry.summary.locked) {
      entry.summary.code = set.code;
    }
    // An open set with the code MYN and no further flags is reachable. With VX_SET_CODE_TAKEN it
    // keeps MYN for display but is not reachable, so Unreachable falls through to its "same code"
    // reason.
    entry.summary.reachable = entry.summary.code && entry.summary.code->size() == kCodeLength &&
                              (set.flags & VX_SET_CODE_TAKEN) == 0;
    // Whether a set is the user's own is read from its summary, which a locked file does not give,
    // so the flag is not believed for a locked set.
    entry.own = !entry.summary.locked && (set.flags & VX_SET_OWN) != 0;
    entry.missing = set.state == VX_SET_MISSING;
    entry.notOpened = set.state == VX_SET_NOT_OPENED;
    entry.refused = set.state == VX_SET_REFUSED;
    entry.readOnly = (set.flags & VX_SET_READ_ONLY) != 0;
    entry.notes = set.notes;
    sets.push_back(std::move(entry));
  }
  return sets;
}

// Why a set cannot be used as it is; empty when it can.
std::string SetProblem(const ListedSet& set) {
  // Only the first reason that fits is given. The states that leave a set without a code must be
  // tested before Unreachable, or a missing or locked set would be reported as having a summary
  // record without a code. Read-only comes last because such a set can still be reached; a set
  // that is both unreachable and read-only shows just the former here, while the JSON output
  // carries both.
  if (set.missing) return "its file is not there";
  if (set.refused) return "the library refuses its name";
  if (set.notOpened) return "listed after this command opened the sets";
  if (set.summary.locked) return "another program holds its file locked";
  if (std::string why = Unreachable(set.summary); !why.empty()) return why;
  if (set.readOnly) return "read-only: its file or its folder may not be written";
  return {};
}

// MYN  yours  MyNotes
// ---  other  Old (no code: its summary record gives none)
void PrintSetsPlain(std::ostream& out, const std::vector<ListedSet>& sets) {
  for (const ListedSet& set : sets) {
    std::string code = set.summary.code ? PrintableText(*set.summary.code) : "---";
    // Pads a short code so the columns line up: "AB" becomes "AB ". A longer code is not cut,
    // since resize runs only below kCodeLength; it pushes its row to the right instead.
    if (code.size() < kCodeLength) code.resize(kCodeLength, ' ');
    // Tests the states in the same order as SetProblem, so the word in this column and the reason
    // in parentheses speak of the same state. A set that is merely unreachable or read-only still
    // shows as yours or other.
    out << code << "  "
        << (set.missing          ? "missing"
            : set.refused        ? "refused"
            : set.notOpened      ? "unopened"
            : set.summary.locked ? "locked"
            : set.own            ? "yours"
                                 : "other")
        << "  " << PrintableText(set.summary.name);
    const std::string why = SetProblem(set);
    if (!why.empty()) out << "  (" << why << ')';
    out << '\n';
  }
}

// [{"name":"MyNotes","code":"MYN","own":true,"reachable":true,"notes":12}]
void PrintSetsJson(std::ostream& out, const std::vector<ListedSet>& sets) {
  JsonWriter json(out);
  json.BeginArray();
  for (const ListedSet& set : sets) {
    json.BeginObject().Key("name").String(set.summary.name).Key("code");
    if (set.summary.code) {
      json.String(*set.summary.code);
    } else {
      json.Null();
    }
    json.Key("own").Bool(set.own).Key("reachable").Bool(set.summary.reachable);
    json.Key("notes").Number(set.notes);
    // These keys are written only when true, so a reader must take an absent key as false. own,
    // reachable and notes are there for every set.
    if (set.missing) json.Key("missing").Bool(true);
    if (set.refused) json.Key("refused").Bool(true);
    if (set.notOpened) json.Key("unopened").Bool(true);
    if (set.summary.locked) json.Key("locked").Bool(true);
    if (set.readOnly) json.Key("readOnly").Bool(true);
    json.EndObject();
  }
  json.EndArray();
  out << '\n';
}

// The name of the set typed names: a listed name as it is, else the name of the open set with that
// code (or name in another case), else of a closed set of the notes folder with that name or code;
// else typed itself, which the command then finds no set for.
std::string SetNameOf(const std::string& typed, NoteSession& session) {
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  // A listed name wins over a code. If one set is listed as "MYN" and another has the code MYN,
  // typing MYN means the first, and the match is exact in case.
  if (std::find(listed.begin(), listed.end(), typed) != listed.end()) return typed;
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  std::string problem;
  // A failed lookup is no error at this point, so the text in problem is dropped: the closed sets
  // are tried next, and the calling command reports a name that fits nothing.
  if (const std::optional<std::string> code = OpenSetCode(typed, sets, &problem)) {
    for (const NoteSetSummary& set : sets) {
      // Several open sets can carry the same code, but requests with it reach one of them. Testing
      // reachable picks that one and not a set hidden behind it.
      if (set.reachable && set.code == *code) return set.name;
    }
  }
  return ClosedSetNamed(typed, session).value_or(typed);
}

ExitStatus RunSets(const SetOptions& options, NoteSession& session, const CommandStreams& streams) {
  const std::vector<ListedSet> sets = ListSets(session);
  // These hints go to the error stream, so the output stays a plain table or a single JSON array
  // that a program can parse.
  for (const std::string& name : UnlistedNoteFiles(session)) {
    streams.err << "vellix sets: " << QuotedText(name)
                << " is in the notes folder but not open; vellix open " << PrintableText(name)
                << " opens it\n";
  }
  if (options.json) {
    PrintSetsJson(streams.out, sets);
  } else {
    PrintSetsPlain(streams.out, sets);
  }
  // Tested after printing, so --json still writes an empty array before the command ends with
  // kNothingFound.
  if (sets.empty()) {
    streams.err << "vellix sets: the configuration " << QuotedText(session.ConfigPath())
                << " lists no note set; vellix create NAME makes one\n";
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
}

// The library makes the set and lists it under the configuration's lock, and takes over what a
// create killed before it listed its set left behind (an empty file, or the set itself).
ExitStatus RunCreate(const SetOptions& options, NoteSession&, const CommandStreams& streams) {
  // The typed name goes to the library as it is, without SetNameOf: it names a set to be made, and
  // resolving it as a code could turn it into the name of an existing set.
  const NewNoteSet made = MakeNoteSet(options.name, options.code);
  if (made.result == VX_SET_NOT_MADE) {
    streams.err << "vellix create: the note set " << QuotedText(options.name) << " was not made\n";
    return ExitStatus::kFailure;
  }
  // The message uses made.code and not options.code, because --code may not have been given, and
  // the result tells a set that was found and listed from one newly made.
  if (made.result == VX_SET_LISTED) {
    ReportChange(streams, "create",
                 "Listed the note set " + PrintableText(options.name) +
                     ", which was in the notes folder but not in the configuration, with code " +
                     PrintableText(made.code) + ".\n");
  } else {
    ReportChange(streams, "create",
                 "Created the note set " + PrintableText(options.name) + " with code " +
                     PrintableText(made.code) + ".\n");
  }
  return ExitStatus::kSuccess;
}

// Changes the code of an open set. The checks run in the order found, not locked, code free, and
// the library is asked to write only after all three.
ExitStatus RunRecode(const SetOptions& typed, NoteSession& session, const CommandStreams& streams) {
  SetOptions options = typed;
  options.name = SetNameOf(typed.name, session);
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  // Searches the open sets only. SetNameOf may have resolved the typed text to a closed set, and
  // that one ends here as not found.
  const auto set = std::find_if(sets.begin(), sets.end(), [&](const NoteSetSummary& each) {
    return each.name == options.name;
  });
  if (set == sets.end()) {
    streams.err << "vellix recode: no open note set is named " << QuotedText(options.name)
                << " (vellix sets lists them)\n";
    return ExitStatus::kNothingFound;
  }
  if (set->locked) return ExitStatus::kFailure;  // the session has said so
  // Both sides of the comparison below are upper-cased, so typing srm collides with a set whose
  // code is SRM, and the library is given SRM. CODE is a required argument, so the empty fallback
  // does not come into play on the command line.
  const std::string code = UpperCased(options.code.value_or(""));
  for (const NoteSetSummary& other : sets) {
    // The set itself is left out by address, which works because the loop variable is a reference
    // into the same vector that set points into; a loop by value would break it. Giving a set the
    // code it already has is therefore no collision.
    if (&other != &*set && other.code && UpperCased(*other.code) == code) {
      streams.err << "vellix recode: the set " << QuotedText(other.name) << " has the code " << code
                  << " already\n";
      return ExitStatus::kFailure;
    }
  }
  // Comes after every refusal above and right before the write, so a recode that is turned down
  // changes nothing and does not get this far.
  session.BeforeChange();
  if (!SetNoteSetCode(options.name, code)) {
    streams.err << "vellix recode: the code of " << QuotedText(options.name)
                << " could not be set\n";
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "recode",
               "The note set " + PrintableText(options.name) + " has the code " + code + ".\n");
  return ExitStatus::kSuccess;
}

// Shows the summary record, or replaces it when --set gave a text. Both ways first need the file
// to exist and not to be locked, because the library calls below address the set by name.
ExitStatus RunSummary(const SetOptions& typed, NoteSession& session,
                      const CommandStreams& streams) {
  SetOptions options = typed;
  options.name = SetNameOf(typed.name, session);
  // GETSUMMARY and SAVESUMMARYINFO would make a file that is not there.
  if (!FileExists(session.NoteSetPath(options.name))) {
    streams.err << "vellix summary: there is no note set " << QuotedText(options.name) << " in "
                << QuotedText(session.Configuration().notesFolder) << '\n';
    return ExitStatus::kNothingFound;
  }
  // A call by name on it would wait for the lock again. The session has said so.
  if (session.IsLocked(options.name)) return ExitStatus::kFailure;
  if (options.summary) {
    // The library names such a code in a message box at every start of every later command.
    constexpr std::size_t kLongestCodeOpened = 4;
    const std::optional<std::string> wanted = SummaryCode(*options.summary);
    // Only a code that is too long is refused before the save. "^^~ABCDE~@@<0<>0>" holds five
    // characters and is turned down; a code of four, or no code at all, is saved and then warned
    // about below.
    if (wanted && wanted->size() > kLongestCodeOpened) {
      streams.err << "vellix summary: the code " << QuotedText(*wanted)
                  << " is longer than 4 characters, which the library refuses at every start; "
                     "nothing was saved (vellix recode NAME CODE gives a set a code)\n";
      return ExitStatus::kFailure;
    }
    const TextBlock block(*options.summary);
    // A handle of 0 means the text could not be put into a block. Testing it before BeforeChange
    // leaves the set untouched in that case.
    if (block.handle() == 0) {
      streams.err << "vellix summary: no memory block for the summary could be had\n";
      return ExitStatus::kFailure;
    }
    session.BeforeChange();
    SAVESUMMARYINFO(options.name.c_str(), block.handle());
    // The save is judged by reading the record back and comparing it with the whole text. A record
    // that cannot be read back is an empty optional, which equals no string, so it counts as not
    // saved too.
    if (TakeBlockText(GETSUMMARY(options.name.c_str())) != *options.summary) {
      streams.err << "vellix summary: the summary of " << QuotedText(options.name)
                  << " was not saved\n";
      return ExitStatus::kFailure;
    }
    const std::optional<std::string> code = SummaryCode(*options.summary);
    // A warning and not a refusal: the record is already saved at this point, and the command
    // still ends with success. The message after it names the code only when it has the full
    // length.
    if (!code || code->size() != kCodeLength) {
      streams.err << "vellix summary: warning: this summary gives " << QuotedText(options.name)
                  << " no code of 3 characters between its first two \"~\", so no request "
                     "reaches its notes\n";
    }
    ReportChange(streams, "summary",
                 "Saved the summary of " + PrintableText(options.name) +
                     (code && code->size() == kCodeLength ? "; its code is " + PrintableText(*code)
                                                          : std::string()) +
                     ".\n");
    return ExitStatus::kSuccess;
  }
  const std::optional<std::string> summary = TakeBlockText(GETSUMMARY(options.name.c_str()));
  // A file found locked now answers with the summary of a file that has none.
  if (session.IsLocked(options.name)) return ExitStatus::kFailure;
  // Stands after the second lock test, so a set that became locked during the read ends as a
  // locked one and not with this message.
  if (!summary) {
    streams.err << "vellix summary: the summary of " << QuotedText(options.name)
                << " could not be read\n";
    return ExitStatus::kFailure;
  }
  streams.out << *summary << '\n';
  return ExitStatus::kSuccess;
}

// Lists a set whose file is in the notes folder, as create does but without making it.
ExitStatus RunOpen(const SetOptions& typed, NoteSession& session, const CommandStreams& streams) {
  // The name is resolved on a copy, since the typed options are const. SetNameOf also finds closed
  // sets by their code, which is what lets open take a code for a set that is not listed yet.
  SetOptions options = typed;
  options.name = SetNameOf(typed.name, session);
  const std::string path = session.NoteSetPath(options.name);
  if (!FileExists(path)) {
    streams.err << "vellix open: there is no note set " << QuotedText(options.name) << " in "
                << QuotedText(session.Configuration().notesFolder) << '\n';
    return ExitStatus::kNothingFound;
  }
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  // Opening a listed set again is a success that changes nothing, so the configuration gets no
  // second entry for it. The file test above comes first, so a listed set whose file is gone ends
  // as not found.
  if (std::find(listed.begin(), listed.end(), options.name) != listed.end()) {
    ReportChange(streams, "open",
                 "The note set " + PrintableText(options.name) + " is open already.\n");
    return ExitStatus::kSuccess;
  }
  std::string problem;
  // Works on the configuration file at ConfigPath, not on the session's copy in memory; that is
  // why the code can be looked at only after ReloadConfiguration. If the reload fails, the set is
  // listed all the same, and the command ends with success without the code check.
  if (!AddNoteSetToList(session.ConfigPath(), options.name, &problem)) {
    streams.err << "vellix open: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "open", "Opened the note set " + PrintableText(options.name) + ".\n");
  // Its code, read now that it is listed after every other set.
  if (!session.ReloadConfiguration(&problem)) return ExitStatus::kSuccess;
  for (const NoteSetSummary& set : session.NoteSets()) {
    // A set just listed stands behind the others, so if it has the code MYN and an earlier set has
    // it too, requests go to the earlier one and this warning says so. A locked set is passed over
    // because its code cannot be read.
    if (set.name == options.name && !set.reachable && !set.locked) {
      streams.err << "vellix open: warning: " << QuotedText(options.name) << ": "
                  << Unreachable(set) << "; vellix recode " << PrintableText(options.name)
                  << " CODE gives it one of its own\n";
    }
  }
  return ExitStatus::kSuccess;
}

// Unlists a set; its file stays as it is.
ExitStatus RunClose(const SetOptions& typed, NoteSession& session, const CommandStreams& streams) {
  SetOptions options = typed;
  options.name = SetNameOf(typed.name, session);
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  // Only the configuration's list is consulted, not the file, so a set whose file has gone missing
  // can still be closed.
  if (std::find(listed.begin(), listed.end(), options.name) == listed.end()) {
    streams.err << "vellix close: the configuration lists no note set " << QuotedText(options.name)
                << " (vellix sets lists them)\n";
    return ExitStatus::kNothingFound;
  }
  std::string problem;
  if (!RemoveNoteSetFromList(session.ConfigPath(), options.name, &problem)) {
    streams.err << "vellix close: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  ReportChange(streams, "close",
               "Closed the note set " + PrintableText(options.name) +
                   "; its file stays (vellix open " + PrintableText(options.name) +
                   " lists it again).\n");
  return ExitStatus::kSuccess;
}

using SetRunner = ExitStatus (*)(const SetOptions&, NoteSession&, const CommandStreams&);

// Shared registration for the six set commands. The runners need options as well as a session and
// streams, so the options are bound in here and the session command sees a callable of two
// arguments.
CLI::App* AddSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                        const char* name, const char* description,
                        const std::shared_ptr<SetOptions>& options, SetRunner run) {
  // The lambda holds its own shared_ptr to the options. Parsing and running happen after
  // AddSetCommands has returned, and this copy keeps the fields that the CLI options write into
  // alive until then.
  return AddNoteSessionCommand(app, choice, global, name, description,
                               [options, run](NoteSession& session, const CommandStreams& streams) {
                                 return run(*options, session, streams);
                               });
}

// CLI11 takes an empty string from a validator as acceptance and any other text as the error to
// show, so no problem maps to "". The check runs while arguments are parsed, before the command
// does its work.
CLI::Validator SoundCode() {
  return CLI::Validator([](std::string& text) { return CodeProblem(text).value_or(""); }, "",
                        "CODE");
}

// Used by create and open, the two commands that can add a name to the configuration. The others
// take NAME unchecked, so a set already listed under an odd name can still be addressed.
CLI::Validator NoteSetName() {
  return CLI::Validator([](std::string& text) { return NoteSetNameProblem(text).value_or(""); }, "",
                        "NAME");
}

}  // namespace

// Each command gets a separate SetOptions, because the options bind references to its fields;
// sharing one object would let the arguments of different commands write into the same name or
// code.
void AddSetCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto setsOptions = std::make_shared<SetOptions>();
  CLI::App* sets = AddSetCommand(app, choice, global, "sets",
                                 "List the open note sets with their codes", setsOptions, RunSets);
  sets->add_flag("--json", setsOptions->json,
                 "Write a JSON array: name, code (null when none), own (a set of yours), "
                 "reachable (requests with the code reach it), notes (how many it holds)");
  sets->footer(
      "Examples:\n"
      "  vellix sets            MYN  yours  MyNotes\n"
      "  vellix sets --json\n"
      "A set of yours is one whose summary's two numbers are 0; others come from elsewhere. A\n"
      "set another program keeps locked is listed as locked: its code cannot be read then.\n"
      "Exit status: 0 listed, 1 no set listed, 2 usage error, 3 failure.");

  const auto createOptions = std::make_shared<SetOptions>();
  CLI::App* create =
      AddSetCommand(app, choice, global, "create",
                    "Make a new note set in the notes folder and list it in the configuration",
                    createOptions, RunCreate);
  create
      ->add_option("NAME", createOptions->name,
                   "The file name of the set; its code is its first three characters, upper-cased")
      ->check(NoteSetName())
      ->required();
  // Left out, this keeps code empty, and MakeNoteSet is called without one and reports the code it
  // chose.
  create
      ->add_option("--code", createOptions->code,
                   "The set's code, three letters or digits (default: from the name, unique "
                   "among the open sets)")
      ->check(SoundCode());
  create->footer(
      "Examples:\n"
      "  vellix create Sermons               a set with the code SER\n"
      "  vellix create 'Sermon Series'       beside Sermons: another code, SEM\n"
      "  vellix create Study --code ST1\n"
      "A set of that name in the notes folder that the configuration does not list (left by a\n"
      "create that was stopped) is listed as it is; an empty file of that name is made anew.\n"
      "Exit status: 0 made or listed, 2 usage error, 3 failure (a listed set of that name exists,\n"
      "a file of that name is no note set, the code is taken, a message of the library).");

  const auto openOptions = std::make_shared<SetOptions>();
  CLI::App* open =
      AddSetCommand(app, choice, global, "open",
                    "List a note set of the notes folder in the configuration, so it is opened",
                    openOptions, RunOpen);
  // The name check applies to whatever is typed, so a code given here in place of a name has to
  // pass it as well.
  open->add_option("NAME", openOptions->name, "The file name of the set, or its code")
      ->check(NoteSetName())
      ->required();
  open->footer(
      "Examples:\n"
      "  vellix open Sermons     Sermons is listed again; its notes are reached by its code\n"
      "Exit status: 0 listed, 1 no such file, 2 usage error, 3 failure.");

  const auto closeOptions = std::make_shared<SetOptions>();
  CLI::App* close = AddSetCommand(app, choice, global, "close",
                                  "Unlist a note set from the configuration; its file stays",
                                  closeOptions, RunClose);
  close->add_option("NAME", closeOptions->name, "The name of the set as it is listed, or its code")
      ->required();
  close->footer(
      "Examples:\n"
      "  vellix close Sermons    no longer opened; vellix open Sermons lists it again\n"
      "Exit status: 0 unlisted, 1 not listed, 2 usage error, 3 failure.");

  const auto recodeOptions = std::make_shared<SetOptions>();
  CLI::App* recode = AddSetCommand(app, choice, global, "recode",
                                   "Give an open note set another code", recodeOptions, RunRecode);
  recode->add_option("NAME", recodeOptions->name, "The file name of the set, or its code")
      ->required();
  // SoundCode checks the form of the code only; whether another set has it is found out in
  // RunRecode, which needs the session's sets for that.
  recode->add_option("CODE", recodeOptions->code, "Three letters or digits, upper-cased")
      ->check(SoundCode())
      ->required();
  recode->footer(
      "Examples:\n"
      "  vellix recode Sermons SRM     requests with SRM reach the notes of Sermons\n"
      "Exit status: 0 recoded, 1 no such open set, 2 usage error, 3 failure (the code is taken).");

  const auto summaryOptions = std::make_shared<SetOptions>();
  CLI::App* summary =
      AddSetCommand(app, choice, global, "summary",
                    "Show or set the summary record of a note set, which holds its code",
                    summaryOptions, RunSummary);
  summary->add_option("NAME", summaryOptions->name, "The file name of the set, or its code")
      ->required();
  // Giving this option is what switches RunSummary from showing to saving. The text replaces the
  // whole record, not just the code, so the parts around the code must be typed again.
  summary->add_option("--set", summaryOptions->summary,
                      "Replace the summary with TEXT: ^^~CODE~@@<0<>0> for a set of yours");
  summary->footer(
      "Examples:\n"
      "  vellix summary MyNotes                         ^^~MYN~@@<0<>0>\n"
      "  vellix summary Sermons --set '^^~SRM~@@<0<>0>'  gives the set the code SRM\n"
      "Exit status: 0 shown or set, 1 no such set, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
