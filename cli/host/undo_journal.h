// The undo journal: the changes vellix made to notes, newest last, so that vellix undo can take
// them back one per call. It lives beside the configuration file, as undo.jsonl (one JSON object a
// line: {"code":"MYN","ref":"Genesis 1:1","change":"replaced","text":"the text it left"}), holds
// at most kUndoJournalLength changes and is read and rewritten under the lock every writer of the
// configuration's files takes. It keeps no text that the note file does not keep too: the texts
// a change replaced or removed lie in the note's history, from which undo restores them.
#ifndef VELLIX_CLI_HOST_UNDO_JOURNAL_H
#define VELLIX_CLI_HOST_UNDO_JOURNAL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vellix::cli {

inline constexpr std::size_t kUndoJournalLength = 100;

struct JournalEntry {
  std::string code;
  std::string ref;  // the note's whole reference
  // "added", "replaced", "deleted", "restored" (a version over the note's text) or "undeleted"
  // (a deleted note brought back)
  std::string change;
  std::string text;  // the text the change left; empty for a delete
  // The version (VxNoteVersions) that holds the text the change replaced or removed, which undo
  // restores; 0 for an add.
  std::int64_t version = 0;
};

// The journal's path for the configuration at configPath.
std::string UndoJournalPath(const std::string& configPath);
// Appends entry, dropping the oldest beyond kUndoJournalLength. false with *problem when the file
// cannot be written; the change itself stands.
bool AppendToJournal(const std::string& configPath, const JournalEntry& entry,
                     std::string* problem);
// Takes the newest entry off the journal and returns it; nullopt when it is empty (no problem) or
// cannot be read or written (*problem says why).
std::optional<JournalEntry> TakeLastFromJournal(const std::string& configPath,
                                                std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_UNDO_JOURNAL_H
