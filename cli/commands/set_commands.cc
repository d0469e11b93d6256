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
#include "host/library_lists.h"
#include "host/note_session.h"
#include "host/note_sets.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

struct SetOptions {
  std::string name;
  std::optional<std::string> summary;  // summary --set TEXT
  bool json = false;
};

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// Why a set is not reached by requests; empty when it is.
std::string Unreachable(const NoteSetSummary& set) {
  if (set.reachable) return {};
  if (!set.code) return "no code: its summary record gives none";
  if (set.code->size() != kCodeLength) return "unreachable: its code is not 3 characters long";
  return "unreachable: a set listed before it has the same code";
}

struct ListedSet {
  NoteSetSummary summary;
  bool own = false;
};

std::vector<ListedSet> ListSets(const NoteSession& session) {
  const std::vector<std::string> userCodes =
      SplitNoteSetList(TakeBlockText(GETUSERNOTESETS()).value_or(""));
  std::vector<ListedSet> sets;
  for (NoteSetSummary& summary : ReadNoteSetSummaries(session.Configuration().noteSets)) {
    // A file whose summary gives no code is listed by the library with the empty code.
    const bool own =
        std::find(userCodes.begin(), userCodes.end(), summary.code.value_or("")) != userCodes.end();
    sets.push_back({std::move(summary), own});
  }
  return sets;
}

// MYN  yours  MyNotes
// ---  other  Old (no code: its summary record gives none)
void PrintSetsPlain(std::ostream& out, const std::vector<ListedSet>& sets) {
  for (const ListedSet& set : sets) {
    std::string code = set.summary.code ? PrintableText(*set.summary.code) : "---";
    if (code.size() < kCodeLength) code.resize(kCodeLength, ' ');
    out << code << "  " << (set.own ? "yours" : "other") << "  " << PrintableText(set.summary.name);
    const std::string why = Unreachable(set.summary);
    if (!why.empty()) out << "  (" << why << ')';
    out << '\n';
  }
}

// [{"name":"MyNotes","code":"MYN","own":true,"reachable":true}]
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
    json.Key("own").Bool(set.own).Key("reachable").Bool(set.summary.reachable).EndObject();
  }
  json.EndArray();
  out << '\n';
}

// The files of the notes folder the configuration does not list (a journal beside a set aside),
// sorted: sets a create that was stopped left behind, or files put there by hand.
std::vector<std::string> UnlistedFiles(const NoteSession& session) {
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  std::vector<std::string> unlisted;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(session.Configuration().notesFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || name.ends_with("-journal")) continue;
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) unlisted.push_back(name);
  }
  std::sort(unlisted.begin(), unlisted.end());
  return unlisted;
}

ExitStatus RunSets(const SetOptions& options, NoteSession& session, const CommandStreams& streams) {
  const std::vector<ListedSet> sets = ListSets(session);
  for (const std::string& name : UnlistedFiles(session)) {
    streams.err << "vellix sets: " << QuotedText(name)
                << " is in the notes folder but not in the configuration; vellix create "
                << PrintableText(name) << " lists it\n";
  }
  if (options.json) {
    PrintSetsJson(streams.out, sets);
  } else {
    PrintSetsPlain(streams.out, sets);
  }
  if (sets.empty()) {
    streams.err << "vellix sets: the configuration " << QuotedText(session.ConfigPath())
                << " lists no note set; vellix create NAME makes one\n";
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
}

// A note set in the notes folder that the configuration does not list, such as one a create that
// was killed before it could list it left behind: listed as it is, notes and code kept, when the
// library reads it as a note set; refused otherwise.
ExitStatus ListLeftNoteSet(const std::string& name, const std::string& path, NoteSession& session,
                           const CommandStreams& streams) {
  const std::size_t boxes = session.BoxCount();
  const std::optional<std::string> summary = TakeBlockText(GETSUMMARY(name.c_str()));
  if (!summary || session.BoxCount() != boxes) {
    streams.err << "vellix create: " << QuotedText(path)
                << " is in the notes folder but cannot be read as a note set; it was not listed\n";
    return ExitStatus::kFailure;
  }
  std::string problem;
  if (!AddNoteSetToList(session.ConfigPath(), name, &problem)) {
    streams.err << "vellix create: the note set " << QuotedText(name)
                << " was in the notes folder but could not be listed: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  const std::optional<std::string> code = SummaryCode(*summary);
  streams.out << "Listed the note set " << PrintableText(name)
              << ", which was in the notes folder but not in the configuration, with code "
              << PrintableText(code.value_or("")) << ".\n";
  return ExitStatus::kSuccess;
}

ExitStatus RunCreate(const SetOptions& options, NoteSession& session,
                     const CommandStreams& streams) {
  const std::string path = session.NoteSetPath(options.name);
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  const bool unlisted = std::find(listed.begin(), listed.end(), options.name) == listed.end();
  struct stat status {};
  // A create killed while the library made the file leaves it empty: nothing is lost by
  // removing it, and the set is made anew.
  if (unlisted && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size == 0) {
    ::unlink(path.c_str());
  }
  if (FileExists(path)) {
    if (unlisted) return ListLeftNoteSet(options.name, path, session, streams);
    // CREATNOTEFILE would keep its notes but give it the default summary, and so a new code.
    streams.err << "vellix create: there is a note set " << QuotedText(options.name) << " already ("
                << QuotedText(path) << "); vellix summary shows its code\n";
    return ExitStatus::kFailure;
  }
  const std::vector<NoteSetSummary> others = ReadNoteSetSummaries(session.Configuration().noteSets);
  const std::optional<std::string> code = CreateNoteFile(options.name);
  if (!code) {
    streams.err << "vellix create: the note set " << QuotedText(options.name) << " was not made\n";
    return ExitStatus::kFailure;
  }
  std::string problem;
  if (!AddNoteSetToList(session.ConfigPath(), options.name, &problem)) {
    streams.err << "vellix create: the note set " << QuotedText(options.name)
                << " was made but not listed: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  streams.out << "Created the note set " << PrintableText(options.name) << " with code "
              << PrintableText(*code) << ".\n";
  for (const NoteSetSummary& other : others) {
    if (other.reachable && other.code == code) {
      streams.err << "vellix create: warning: the set " << QuotedText(other.name)
                  << ", listed before, has the code " << PrintableText(*code)
                  << " too, so requests with it reach that set; vellix summary " << options.name
                  << " --set gives this one another\n";
    }
  }
  return ExitStatus::kSuccess;
}

ExitStatus RunSummary(const SetOptions& options, NoteSession& session,
                      const CommandStreams& streams) {
  // GETSUMMARY and SAVESUMMARYINFO would make a file that is not there.
  if (!FileExists(session.NoteSetPath(options.name))) {
    streams.err << "vellix summary: there is no note set " << QuotedText(options.name) << " in "
                << QuotedText(session.Configuration().notesFolder) << '\n';
    return ExitStatus::kNothingFound;
  }
  if (options.summary) {
    const TextBlock block(*options.summary);
    if (block.handle() == 0) {
      streams.err << "vellix summary: no memory block for the summary could be had\n";
      return ExitStatus::kFailure;
    }
    SAVESUMMARYINFO(options.name.c_str(), block.handle());
    if (TakeBlockText(GETSUMMARY(options.name.c_str())) != *options.summary) {
      streams.err << "vellix summary: the summary of " << QuotedText(options.name)
                  << " was not saved\n";
      return ExitStatus::kFailure;
    }
    const std::optional<std::string> code = SummaryCode(*options.summary);
    if (!code || code->size() != kCodeLength) {
      streams.err << "vellix summary: warning: this summary gives " << QuotedText(options.name)
                  << " no code of 3 characters between its first two \"~\", so no request "
                     "reaches its notes\n";
    }
    return ExitStatus::kSuccess;
  }
  const std::optional<std::string> summary = TakeBlockText(GETSUMMARY(options.name.c_str()));
  if (!summary) {
    streams.err << "vellix summary: the summary of " << QuotedText(options.name)
                << " could not be read\n";
    return ExitStatus::kFailure;
  }
  streams.out << *summary << '\n';
  return ExitStatus::kSuccess;
}

using SetRunner = ExitStatus (*)(const SetOptions&, NoteSession&, const CommandStreams&);

CLI::App* AddSetCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                        const char* name, const char* description,
                        const std::shared_ptr<SetOptions>& options, SetRunner run) {
  return AddNoteSessionCommand(app, choice, global, name, description,
                               [options, run](NoteSession& session, const CommandStreams& streams) {
                                 return run(*options, session, streams);
                               });
}

CLI::Validator NoteSetName() {
  return CLI::Validator([](std::string& text) { return NoteSetNameProblem(text).value_or(""); }, "",
                        "NAME");
}

}  // namespace

void AddSetCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto setsOptions = std::make_shared<SetOptions>();
  CLI::App* sets = AddSetCommand(app, choice, global, "sets",
                                 "List the open note sets with their codes", setsOptions, RunSets);
  sets->add_flag("--json", setsOptions->json,
                 "Write a JSON array: name, code (null when none), own (a set of yours), "
                 "reachable (requests with the code reach it)");
  sets->footer(
      "Examples:\n"
      "  vellix sets            MYN  yours  MyNotes\n"
      "  vellix sets --json\n"
      "A set of yours is one whose summary's two numbers are 0; others come from elsewhere.\n"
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
  create->footer(
      "Examples:\n"
      "  vellix create Sermons       a set with the code SER\n"
      "A set of that name in the notes folder that the configuration does not list (left by a\n"
      "create that was stopped) is listed as it is; an empty file of that name is made anew.\n"
      "Exit status: 0 made or listed, 2 usage error, 3 failure (a listed set of that name exists,\n"
      "a file of that name is no note set, a message of the library).");

  const auto summaryOptions = std::make_shared<SetOptions>();
  CLI::App* summary =
      AddSetCommand(app, choice, global, "summary",
                    "Show or set the summary record of a note set, which holds its code",
                    summaryOptions, RunSummary);
  summary->add_option("NAME", summaryOptions->name, "The file name of the set")->required();
  summary->add_option("--set", summaryOptions->summary,
                      "Replace the summary with TEXT: ^^~CODE~@@<0<>0> for a set of yours");
  summary->footer(
      "Examples:\n"
      "  vellix summary MyNotes                         ^^~MYN~@@<0<>0>\n"
      "  vellix summary Sermons --set '^^~SRM~@@<0<>0>'  gives the set the code SRM\n"
      "Exit status: 0 shown or set, 1 no such set, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
