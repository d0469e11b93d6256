// vellix backups: the snapshots in the snapshots folder, newest first.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "commands/snapshot_commands.h"
#include "host/note_session.h"
#include "host/note_snapshots.h"
#include "text/json_writer.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Divides by 1024 per unit and rounds to one decimal: 1023 gives "1023 B", 1536 "1.5 KiB" and
// 3145728 "3.0 MiB". MiB is the largest unit, so 2 GiB reads "2048.0 MiB".
std::string SizeText(std::uintmax_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // Room for the longest text: a 64-bit byte count gives at most 17 digits of KiB, and with the
  // decimal and the unit that is 23 characters and the ending null.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
  // From 1 MiB on this overwrites the KiB text.
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
  }
  return text;
}

// The list goes to standard output and the notice of an empty one to standard error, so --json
// without snapshots still yields a valid empty array beside the status kNothingFound. The order is
// the one ListSnapshots returns; nothing is sorted here.
ExitStatus RunBackups(bool json, NoteSession& session, const CommandStreams& streams) {
  const std::string folder =
      session.Configuration().notesFolder + "/" + std::string(kSnapshotsFolderName);
  const std::vector<SnapshotFolder> snapshots = ListSnapshots(folder);
  if (json) {
    JsonWriter out(streams.out);
    out.BeginArray();
    for (const SnapshotFolder& snapshot : snapshots) {
      // JSON gets the names without PrintableText and the sizes as exact byte counts; the text
      // form below makes names fit for a terminal and rounds sizes.
      out.BeginObject().Key("name").String(snapshot.name).Key("kind").String(snapshot.kind);
      out.Key("path").String(snapshot.path).Key("sets").BeginArray();
      for (const SnapshotSet& set : snapshot.sets) {
        out.BeginObject().Key("name").String(set.name);
        out.Key("bytes").Number(static_cast<std::uint64_t>(set.bytes)).EndObject();
      }
      out.EndArray().EndObject();
    }
    out.EndArray();
    streams.out << '\n';
  } else {
    for (const SnapshotFolder& snapshot : snapshots) {
      // One space ends this part and each set brings its own in front, which makes two spaces
      // before the first set and one between sets.
      streams.out << PrintableText(snapshot.name) << "  " << snapshot.kind << " ";
      for (const SnapshotSet& set : snapshot.sets) {
        streams.out << " " << PrintableText(set.name) << " (" << SizeText(set.bytes) << ")";
      }
      streams.out << '\n';
    }
  }
  if (snapshots.empty()) {
    streams.err << "vellix backups: there is no snapshot in " << QuotedText(folder)
                << " yet; vellix backup takes one\n";
    return ExitStatus::kNothingFound;
  }
  return ExitStatus::kSuccess;
}

}  // namespace

void AddBackupsCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Shared with the lambda, because the flag is set during parsing and read after this function
  // has returned; it stays false when --json is not given.
  const auto json = std::make_shared<bool>(false);
  CLI::App* backups =
      AddNoteSessionCommand(app, choice, global, "backups",
                            "List the snapshots of the note sets, newest first, with their sizes",
                            [json](NoteSession& session, const CommandStreams& streams) {
                              return RunBackups(*json, session, streams);
                            });
  backups->add_flag("--json", *json,
                    "Write a JSON array: name, kind, path and sets (each name and bytes)");
  backups->footer(
      "Examples:\n"
      "  vellix backups          2026-12-31T194500Z-daily  daily  MyNotes (12.0 KiB)\n"
      "  vellix backups --json\n"
      "The snapshots lie in the folder snapshots of the notes folder, one folder each, named by\n"
      "the time (UTC) it was taken and its kind: backup (vellix backup), daily (taken before\n"
      "vellix's first change of a day), before restore and before delete (taken by restore-set\n"
      "and delete-set). Of the daily ones the newest of each of the last 7 days and of the 4\n"
      "weeks before are kept; the section [Snapshots] of the configuration sets other numbers\n"
      "(Daily=7, Weekly=4; both 0: none taken). The others are kept until you remove them.\n"
      "Exit status: 0 listed, 1 none, 2 usage error, 3 failure.");
}

}  // namespace vellix::cli
