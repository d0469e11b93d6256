/*
 * Resolves a typed word to a note set, trying the open sets first and the files of the notes
 * folder after them. ChooseOpenSet falls back on ClosedSetNamed only to word its problem text, and
 * ClosedSetNamed searches what UnlistedNoteFiles finds.
 */
#include "host/set_choice.h"

#include <algorithm>
#include <filesystem>

#include "host/note_set_codes.h"
#include "text/terminal_text.h"

namespace vellix::cli {

std::vector<std::string> UnlistedNoteFiles(const NoteSession& session) {
  const std::vector<std::string>& listed = session.Configuration().noteSets;
  std::vector<std::string> unlisted;
  std::error_code error;
  // With the error argument, a folder that cannot be opened gives an empty walk, so the result is
  // an empty list.
  for (const auto& entry :
       std::filesystem::directory_iterator(session.Configuration().notesFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || name.ends_with("-journal")) continue;
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) unlisted.push_back(name);
  }
  // A directory walk has no set order; sorting makes ClosedSetNamed pick the same file each time
  // when several match.
  std::sort(unlisted.begin(), unlisted.end());
  return unlisted;
}

std::optional<std::string> ClosedSetNamed(std::string_view typed, const NoteSession& session) {
  const std::vector<std::string> unlisted = UnlistedNoteFiles(session);
  // Names are compared across all the files before a code is read, so a file's name wins over
  // another file's code.
  for (const std::string& name : unlisted) {
    if (UpperCased(name) == UpperCased(typed)) return name;
  }
  // Only a word that could be a code is worth reading the closed sets' summaries for.
  if (typed.size() != kCodeLength) return std::nullopt;
  for (const std::string& name : unlisted) {
    // One file is read per call, so the search stops at the first match without opening the rest.
    const std::vector<NoteSetSummary> read = ReadNoteSetSummaries(
        {name}, [&](const std::string& each) { return session.IsLocked(each); });
    if (!read.empty() && read.front().code && UpperCased(*read.front().code) == UpperCased(typed)) {
      return name;
    }
  }
  return std::nullopt;
}

std::optional<NoteSetSummary> ChooseOpenSet(std::string_view typed,
                                            const std::vector<NoteSetSummary>& sets,
                                            const NoteSession& session, std::string* problem) {
  std::string unknown;
  if (const std::optional<std::string> code = OpenSetCode(typed, sets, &unknown)) {
    for (const NoteSetSummary& set : sets) {
      if (set.reachable && set.code == *code) return set;
    }
  }
  if (const std::optional<std::string> closed = ClosedSetNamed(typed, session)) {
    *problem = "the note set " + PrintableText(*closed) + " is closed (vellix open " +
               PrintableText(*closed) + " opens it)";
  } else {
    *problem = unknown;
  }
  return std::nullopt;
}

// The name is not checked against the open sets here, so it may name a closed or absent one.
std::string DefaultSetName(const NoteSession& session) {
  const std::string& named = session.Configuration().defaultSet;
  return named.empty() ? std::string(kFirstNoteSet) : named;
}

}  // namespace vellix::cli
