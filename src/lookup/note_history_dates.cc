// The dates of the notes a passage call found, read from their files' history.
#include <algorithm>
#include <vector>

#include "lookup/note_record_block.h"
#include "notefile/note_file_scopes.h"
#include "notefile/note_history.h"

namespace vellix {

namespace {

constexpr std::size_t kDatedTogether = 16;

}  // namespace

bool FoundNotes::ReadDates(NoteFile& file, VerseIndex first, VerseIndex last) {
  const std::size_t from = fileEnds.empty() ? 0 : fileEnds.back();
  dates.resize(from, {0, 0});
  // A file that keeps no history yet dates none of its notes.
  if (!withDates || !file.Index().keepsHistory() || keys.size() == from) return true;
  dates.resize(keys.size(), {0, 0});
  // Inside the caller's read scope when it has one; else in one of its own.
  const NoteFileReadScope scope(file);
  // The notes ending inside the passage are every note under the keys of their last verses, so
  // one pass over the history and records of that key range dates them all (a statement for each
  // note cost a call on a book nine times its reads); a note reaching beyond it is dated alone.
  std::vector<std::size_t> inside;
  std::vector<std::size_t> alone;
  for (std::size_t i = from; i < keys.size(); ++i) {
    const bool ends = first != kNoVerse && keys[i].Last() >= first && keys[i].Last() <= last;
    (ends ? inside : alone).push_back(i);
  }
  // Two statements more to prepare in each file cost more than they save below a few notes.
  if (inside.size() < kDatedTogether) {
    alone.insert(alone.end(), inside.begin(), inside.end());
    inside.clear();
  }
  if (!inside.empty()) {
    std::sort(inside.begin(), inside.end(),
              [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    // Both calls come in key order, the fingerprint's right before the dates of the same key; a
    // key is found once in a file.
    std::size_t at = 0;
    const auto found = [&](std::uint32_t key) {
      while (at < inside.size() && keys[inside[at]] < key) ++at;
      return at < inside.size() && keys[inside[at]] == key;
    };
    const Status read = NoteDatesBetween(
        file, NoteKeyOf(0, first), NoteKeyOf(0xFFFF, last),
        [&](std::uint32_t key) { return found(key) ? FingerprintOf(inside[at]) : nullptr; },
        [&](std::uint32_t key, std::int64_t made, std::int64_t changed) {
          if (found(key)) dates[inside[at]] = {made, changed};
        },
        file.Path());
    if (!read.ok()) return false;
  }
  for (const std::size_t i : alone) {
    std::int64_t made = 0;
    std::int64_t changed = 0;
    if (!NoteDates(file, keys[i], FingerprintOf(i), made, changed, file.Path()).ok()) return false;
    dates[i] = {made, changed};
  }
  return true;
}

}  // namespace vellix
