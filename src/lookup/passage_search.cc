// Searching the notes of a passage.
#include "lookup/passage_search.h"

#include <algorithm>
#include <cstdint>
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
  // without words matches every note at 0. Without case the text is folded once into a buffer the
  // matcher keeps, and each word is found there as in an exact search: folding keeps every offset.
  std::int32_t FirstMatch(std::string_view text) {
    if (words.empty()) return 0;
    std::size_t first = std::string_view::npos;
    const std::string_view searched = matchCase ? text : FoldedCopy(text);
    for (const std::string& word : words) {
      const std::size_t found = Find(searched, word);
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

  // The text with A-Z as a-z, in the matcher's buffer until the next call. Eight bytes are folded
  // at a time: a byte whose low seven bits lie in 'A'..'Z' and whose top bit is clear gets 0x20;
  // no sum below carries out of its byte, so each byte is decided on its own.
  std::string_view FoldedCopy(std::string_view text) {
    folded.resize(text.size());
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, text.data() + i, 8);
      const std::uint64_t low = bytes & (0x7F * kOnes);
      const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;      // top bit: at least 'A'
      const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;  // top bit: beyond 'Z'
      const std::uint64_t capitals = fromA & ~pastZ & ~bytes & (0x80 * kOnes);
      bytes |= capitals >> 2;
      std::memcpy(folded.data() + i, &bytes, 8);
    }
    for (; i < text.size(); ++i) folded[i] = FoldCase(text[i]);
    return folded;
  }

  // The first place of word in text; an empty word is found at 0. A text shorter than the word
  // (an empty one may have no bytes at all) is not handed to memmem.
  static std::size_t Find(std::string_view text, std::string_view word) {
    if (word.empty()) return 0;
    if (word.size() > text.size()) return std::string_view::npos;
    const void* at = ::memmem(text.data(), text.size(), word.data(), word.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
  }

  bool matchCase;
  std::vector<std::string> words;
  std::string folded;  // the folded copy of the text last searched without case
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
  FoundNotes hits(textBytes != 0);
  bool stopped = false;
  bool failed = false;
  const auto keep = [&](NoteKey key, std::string_view noteText) {
    const std::int32_t at = matcher.FirstMatch(noteText);
    if (at < 0) return;
    StoredNote note;
    note.key = key;
    if (textBytes != 0) {
      note.text.assign(noteText.substr(0, textBytes));
      note.length = static_cast<std::uint32_t>(noteText.size());
    }
    hits.AppendHit(std::move(note), at);
  };
  // Searches one file; true to stop the walk (a failed read, or the handler said stop).
  const auto searchFile = [&](NoteFile& file) {
    file.Activate();
    {
      const NoteFileReadScope scope(file);
      std::vector<StoredNote> beyond;
      if (!AppendNotesReachingBeyond(file, last, kMaxNoteLength, beyond).ok()) {
        failed = true;
        return true;
      }
      for (const StoredNote& note : beyond) keep(note.key, note.text);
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
              keep(key, noteText);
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
    return false;
  };
  ForEachListedFileOfCode(code, [&](NoteFile& file) {
    // The code is taken first: the handler runs between steps and may change the file.
    const NoteFileCode fileCode = file.Code();
    const bool stop = searchFile(file);
    hits.EndFile(fileCode);
    return stop;
  });
  if (failed) return 0;
  return NoteRecordBlock(hits, stopped ? VX_RESULT_STOPPED : 0, kSearchNotes);
}

}  // namespace vellix
