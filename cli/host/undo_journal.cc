/*
 * Keeps the undo journal as a text file that is parsed, changed and rewritten whole on each call.
 * AppendToJournal and TakeLastFromJournal do this inside an UpdateFileUnderLock callback, so
 * reading and rewriting are one step under the lock. EntriesOf and TextOf convert between the text
 * and the entries, and LineOf must write the keys and kinds that EntriesOf asks for.
 */
#include "host/undo_journal.h"

#include <cstdlib>
#include <vector>

#include "platform/locked_file_update.h"
#include "platform/whole_file.h"
#include "text/json_reader.h"
#include "text/json_writer.h"

namespace vellix::cli {
namespace {

// A JSON string literal cannot hold a raw line break, so a text of several lines still takes one
// line of the journal.
std::string LineOf(const JournalEntry& entry) {
  return "{\"code\":" + JsonString(entry.code) + ",\"ref\":" + JsonString(entry.ref) +
         ",\"change\":" + JsonString(entry.change) + ",\"text\":" + JsonString(entry.text) +
         ",\"version\":" + std::to_string(entry.version) + "}\n";
}

// The lines of the journal's text; a line that does not read as an entry is passed over.
std::vector<JournalEntry> EntriesOf(const std::string& text) {
  std::vector<JournalEntry> entries;
  JsonReader reader(text);
  while (std::optional<JsonValue> value = reader.Next()) {
    JournalEntry entry;
    bool whole = true;
    for (auto [key, field] : {std::pair{"code", &entry.code}, std::pair{"ref", &entry.ref},
                              std::pair{"change", &entry.change}, std::pair{"text", &entry.text}}) {
      const JsonValue* member = value->Member(key);
      // Once one member is missing or is not a string, whole stays false and the entry is not
      // kept.
      whole = whole && member != nullptr && member->kind == JsonValue::Kind::kString;
      if (whole) *field = member->text;
    }
    const JsonValue* version = value->Member("version");
    whole = whole && version != nullptr && version->kind == JsonValue::Kind::kNumber;
    // Parsed from the number's own digits as a 64-bit integer, so a large version loses nothing to
    // floating point.
    if (whole) entry.version = std::strtoll(version->text.c_str(), nullptr, 10);
    if (whole) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string TextOf(const std::vector<JournalEntry>& entries, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < entries.size(); ++i) text += LineOf(entries[i]);
  return text;
}

}  // namespace

std::string UndoJournalPath(const std::string& configPath) {
  return FolderOf(configPath) + "/undo.jsonl";
}

bool AppendToJournal(const std::string& configPath, const JournalEntry& entry,
                     std::string* problem) {
  const Status written = UpdateFileUnderLock(
      UndoJournalPath(configPath),
      [&](std::string& text) {
        std::vector<JournalEntry> entries = EntriesOf(text);
        entries.push_back(entry);
        // With 100 entries on file, the new one makes 101, from becomes 1 and the oldest is left
        // out.
        const std::size_t from =
            entries.size() > kUndoJournalLength ? entries.size() - kUndoJournalLength : 0;
        text = TextOf(entries, from);
        return Status::Ok();
      },
      0600);
  if (!written.ok()) *problem = written.message();
  return written.ok();
}

std::optional<JournalEntry> TakeLastFromJournal(const std::string& configPath,
                                                std::string* problem) {
  std::optional<JournalEntry> last;
  const Status written = UpdateFileUnderLock(
      UndoJournalPath(configPath),
      [&](std::string& text) {
        std::vector<JournalEntry> entries = EntriesOf(text);
        // Clears what an earlier run of the callback may have set, so last matches the text of
        // this run.
        last.reset();
        if (entries.empty()) return Status::Ok();
        last = entries.back();
        entries.pop_back();
        text = TextOf(entries, 0);
        return Status::Ok();
      },
      0600);
  if (!written.ok()) {
    *problem = written.message();
    // The entry is withheld when the rewrite failed, since the journal may still hold it and would
    // give it out again.
    return std::nullopt;
  }
  return last;
}

}  // namespace vellix::cli
