// Searching the notes of a passage.
#include "lookup/passage_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/note_file_walk.h"
#include "lookup/note_record_block.h"
#include "lookup/passage_lookup.h"
#include "notefile/failure_report.h"
#include "notefile/passage_notes.h"
#include "reftext/reference.h"
#include "scripture/text_compare.h"

namespace vellix {
namespace {

constexpr std::string_view kSearchNotes = "VxSearchNotes";
constexpr std::string_view kWholeCanon = "Gen 1:1-Rev 22:21";

// The words to find: the whole text, or with VX_SEARCH_ALL_WORDS each run of bytes between blanks;
// folded to small letters unless the case must match.
class Matcher {
 public:
  Matcher(std::string_view text, std::uint16_t flags)
      : matchCase((flags & VX_SEARCH_MATCH_CASE) != 0) {
    if ((flags & VX_SEARCH_ALL_WORDS) == 0) {
      words.push_back(Folded(text));
      return;
    }
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t start = text.find_first_not_of(" \t\n\r", at);
      if (start == std::string_view::npos) break;
      const std::size_t end = std::min(text.find_first_of(" \t\n\r", start), text.size());
      words.push_back(Folded(text.substr(start, end - start)));
      at = end;
    }
  }

  // The offset of the first match of any word when every word occurs; -1 otherwise. A search
  // without words matches every note at 0.
  std::int32_t FirstMatch(std::string_view text) const {
    std::size_t first = words.empty() ? 0 : std::string_view::npos;
    for (const std::string& word : words) {
      const std::size_t found = matchCase ? text.find(word) : FoldedFind(text, word);
      if (found == std::string_view::npos) return -1;
      first = std::min(first, found);
    }
    return static_cast<std::int32_t>(first);
  }

 private:
  std::string Folded(std::string_view word) const {
    std::string copy(word);
    if (!matchCase) {
      for (char& c : copy) c = FoldCase(c);
    }
    return copy;
  }

  // The first place where word (folded) occurs in text when A-Z read as a-z. Candidates are the
  // places of the word's first byte in either case, each found by memchr, so a text is read about
  // twice whatever its length.
  static std::size_t FoldedFind(std::string_view text, std::string_view word) {
    if (word.empty()) return 0;
    if (word.size() > text.size()) return std::string_view::npos;
    const char small = word[0];
    const char capital = UpperCase(small);
    const std::size_t lastStart = text.size() - word.size();
    const auto next = [&](char c, std::size_t from) {
      if (from > lastStart) return std::string_view::npos;
      const void* at = std::memchr(text.data() + from, c, lastStart - from + 1);
      return at == nullptr ? std::string_view::npos
                           : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    };
    std::size_t nextSmall = next(small, 0);
    std::size_t nextCapital = capital == small ? std::string_view::npos : next(capital, 0);
    while (nextSmall != std::string_view::npos || nextCapital != std::string_view::npos) {
      const std::size_t at = std::min(nextSmall, nextCapital);
      std::size_t i = 1;
      while (i < word.size() && FoldCase(text[at + i]) == word[i]) ++i;
      if (i == word.size()) return at;
      if (at == nextSmall) nextSmall = next(small, at + 1);
      if (at == nextCapital) nextCapital = next(capital, at + 1);
    }
    return std::string_view::npos;
  }

  bool matchCase;
  std::vector<std::string> words;
};

}  // namespace

VxHandle SearchNotes(std::string_view text, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes) {
  if (text.size() > VX_SEARCH_TEXT_MAX) {
    ReportFailure(StatusCode::kTooLong,
                  "The search text " + QuotedForMessage(text) + " is longer than 255 bytes.",
                  kErrorCaption);
    return 0;
  }
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  if (!ReadPassage(passage.empty() ? kWholeCanon : passage, first, last)) return 0;
  textBytes = std::min<std::uint32_t>(textBytes, kMaxNoteLength);
  Matcher matcher(text, flags);
  std::vector<PassageMatch> hits;
  std::size_t position = 0;
  bool stopped = false;
  bool failed = false;
  const auto keep = [&](NoteFile& file, NoteKey key, std::string_view noteText) {
    const std::int32_t at = matcher.FirstMatch(noteText);
    if (at < 0) return;
    StoredNote note;
    note.key = key;
    if (textBytes != 0) {
      note.text.assign(noteText.substr(0, textBytes));
      note.length = static_cast<std::uint32_t>(noteText.size());
    }
    hits.push_back(PassageMatch{file.Code(), std::move(note), position, at});
  };
  ForEachListedFileOfCode(code, [&](NoteFile& file) {
    file.Activate();
    {
      const NoteFileReadScope scope(file);
      std::vector<StoredNote> beyond;
      if (!AppendNotesReachingBeyond(file, last, kMaxNoteLength, beyond).ok()) {
        failed = true;
        return true;
      }
      for (const StoredNote& note : beyond) keep(file, note.key, note.text);
    }
    NoteKey from = NoteKeyOf(0, first);
    const NoteKey to = NoteKeyOf(0xFFFF, last);
    NoteKey lastRead = 0;
    while (from != 0) {
      NoteKey next = 0;
      {
        const NoteFileReadScope scope(file);
        const Status read = VisitNotesBetween(
            file, from, to, kSearchStepNotes,
            [&](NoteKey key, std::string_view noteText) {
              lastRead = key;
              keep(file, key, noteText);
            },
            next);
        if (!read.ok()) {
          failed = true;
          return true;
        }
      }
      if (next == 0) break;
      // Between steps no read scope is open: the handler may close files, this one included.
      const std::string progress = std::string(file.Code().View()) + ":" + FullReference(lastRead);
      if (Should_I_Quit(progress.c_str()) != 0) {
        stopped = true;
        return true;
      }
      file.Activate();
      from = next;
    }
    ++position;
    return false;
  });
  if (failed) return 0;
  SortInBibleOrder(hits);
  return NoteRecordBlock(hits, textBytes != 0, stopped ? VX_RESULT_STOPPED : 0, kSearchNotes);
}

}  // namespace vellix
