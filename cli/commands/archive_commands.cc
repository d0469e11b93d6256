#include "commands/archive_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "host/note_address.h"
#include "host/note_search.h"
#include "host/note_session.h"
#include "host/note_sets.h"
#include "host/passage_notes.h"
#include "host/shown_note.h"
#include "text/input_text.h"
#include "text/note_archive.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Every verse: the passage whose notes are all the notes of a set.
constexpr std::string_view kWholeCanon = "Gen 1:1-Rev 22:21";

struct ArchiveOptions {
  std::string file;  // import: the export to read, "-" for standard input
  bool json = false;
};

ExitStatus RunExport(const ArchiveOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  ShownNotes shownNotes(numbering);
  // The empty text is found at the start of every note, so the search visits each note once.
  NoteSearch search("", std::nullopt, true);
  JsonWriter json(streams.out);
  if (options.json) json.BeginArray();
  ExitStatus status = ExitStatus::kSuccess;
  std::size_t count = 0;
  while (const std::optional<SearchHit> hit = search.Next()) {
    const std::optional<PassageNote> note = shownNotes.Find(hit->code, hit->shown);
    // A code of another length reaches no note through a request, so an import could not take it.
    if (!note || note->code.size() != kCodeLength) {
      streams.err << "vellix export: the note " << QuotedText(hit->code + ":" + hit->shown)
                  << " cannot be read, so it is not in the export\n";
      status = ExitStatus::kFailure;
      continue;
    }
    WriteArchivedNote(json, {note->code, note->ref, note->text});
    if (!options.json) streams.out << '\n';
    ++count;
  }
  if (options.json) {
    json.EndArray();
    streams.out << '\n';
  }
  if (count == 0 && status == ExitStatus::kSuccess) {
    streams.err << "vellix export: the open note sets hold no note\n";
    return ExitStatus::kNothingFound;
  }
  return status;
}

// Why a note of an export cannot be imported; empty when it can. codes keeps what each code gave.
std::string ImportProblem(const ArchivedNote& note, std::map<std::string, bool>& codes) {
  if (note.code.size() != kCodeLength) {
    return "the code " + QuotedText(note.code) + " does not have 3 characters";
  }
  const std::optional<NoteAddress> address = AddressOf(note.code, note.ref);
  if (!address) return "the ref " + QuotedText(note.ref) + " names no passage";
  if (note.text.find('\0') != std::string::npos) return "the text holds a zero byte";
  const auto known = codes.find(note.code);
  const bool open =
      known != codes.end() ? known->second : ReadNote(*address).lookup != NoteLookup::kNoSet;
  codes[note.code] = open;
  if (!open) return UnknownCodeText(note.code) + "; vellix create NAME makes one";
  return {};
}

ExitStatus RunImport(const ArchiveOptions& options, const CommandStreams& streams) {
  const bool fromInput = options.file == "-";
  const std::string shownName = fromInput ? "standard input" : QuotedText(options.file);
  std::string reason;
  const std::optional<std::string> text =
      fromInput ? ReadDescriptorText(STDIN_FILENO, &reason) : ReadFileText(options.file, &reason);
  if (!text) {
    streams.err << "vellix import: cannot read " << shownName << ": " << reason << '\n';
    return ExitStatus::kFailure;
  }
  const ArchiveReading reading = ReadNoteArchive(*text);
  if (!reading.problem.empty()) {
    streams.err << "vellix import: " << shownName << ", " << reading.problem
                << "; nothing was imported\n";
    return ExitStatus::kFailure;
  }
  // Every note is checked before the first is saved, so a faulty export changes nothing.
  std::map<std::string, bool> codes;
  for (const ArchivedNote& note : reading.notes) {
    const std::string problem = ImportProblem(note, codes);
    if (!problem.empty()) {
      streams.err << "vellix import: " << shownName << ", line " << note.line << ": " << problem
                  << "; nothing was imported\n";
      return ExitStatus::kFailure;
    }
  }
  // The notes there already, each set read once, tell which notes an import replaces.
  std::set<std::pair<std::string, std::string>> there;
  for (const auto& [code, open] : codes) {
    const std::optional<PassageNotes> existing = NotesOfPassage(kWholeCanon, code, 0);
    if (!existing) return ExitStatus::kFailure;  // the library has said why
    for (const PassageNote& note : existing->notes) there.insert({note.code, note.ref});
  }
  std::vector<std::string> requests;
  requests.reserve(reading.notes.size());
  std::size_t replaced = 0;
  for (const ArchivedNote& note : reading.notes) {
    const NoteAddress address = *AddressOf(note.code, note.ref);
    if (there.count({address.code, address.passage}) != 0) ++replaced;
    requests.push_back(address.Request());
  }
  std::vector<VxNoteToSave> batch;
  batch.reserve(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    batch.push_back({requests[i].c_str(), reading.notes[i].text.c_str()});
  }
  // One write transaction per note set: each set takes all of its notes or none.
  const std::size_t saved = VxSaveNotes(batch.data(), static_cast<std::uint32_t>(batch.size()));
  ExitStatus status = ExitStatus::kSuccess;
  if (saved != batch.size()) {
    streams.err << "vellix import: " << batch.size() - saved << " of the " << batch.size()
                << " notes were not saved; each note set whose notes were not saved is as it was\n";
    status = ExitStatus::kFailure;
    replaced = 0;
  }
  streams.out << "Imported " << saved << (saved == 1 ? " note" : " notes");
  if (replaced > 0) streams.out << ", " << replaced << " of them in place of a note that was there";
  streams.out << ".\n";
  return status;
}

using ArchiveRunner = ExitStatus (*)(const ArchiveOptions&, const CommandStreams&);

CLI::App* AddArchiveCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                            const char* name, const char* description,
                            const std::shared_ptr<ArchiveOptions>& options, ArchiveRunner run) {
  return AddNoteSessionCommand(app, choice, global, name, description,
                               [options, run](NoteSession&, const CommandStreams& streams) {
                                 return run(*options, streams);
                               });
}

}  // namespace

void AddArchiveCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  const auto exportOptions = std::make_shared<ArchiveOptions>();
  CLI::App* exporting =
      AddArchiveCommand(app, choice, global, "export",
                        "Write every note of the open sets: one JSON object a line (code, ref, "
                        "text)",
                        exportOptions, RunExport);
  exporting->add_flag("--json", exportOptions->json, "Write one JSON array of the same objects");
  exporting->footer(
      "Examples:\n"
      "  vellix export > notes.jsonl\n"
      "  vellix export --json | jq -r '.[].ref'\n"
      "A line: {\"code\":\"MYN\",\"ref\":\"Genesis 1:1-5\",\"text\":\"In the beginning\"}. Text "
      "is\n"
      "kept byte for byte: UTF-8 as \\uXXXX escapes, other bytes 0x80-0xff as \\udc80-\\udcff.\n"
      "Exit status: 0 written, 1 no note, 2 usage error, 3 failure (a note could not be read).");

  const auto importOptions = std::make_shared<ArchiveOptions>();
  CLI::App* importing =
      AddArchiveCommand(app, choice, global, "import",
                        "Save every note of an export, in place of a note on the same passage",
                        importOptions, RunImport);
  importing->add_option("FILE", importOptions->file, "An export, or - for standard input")
      ->required();
  importing->footer(
      "Examples:\n"
      "  vellix import notes.jsonl\n"
      "  ssh old-machine vellix export | vellix import -\n"
      "Every note is checked first (its code must name an open set); a faulty file imports\n"
      "nothing.\n"
      "Exit status: 0 imported, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
