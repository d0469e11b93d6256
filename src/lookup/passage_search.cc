// Searching the notes of a passage, whole or page by page.
#include "lookup/passage_search.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "lookup/note_file_walk.h"
#include "lookup/note_record_block.h"
#include "lookup/passage_lookup.h"
#include "notefile/failure_report.h"
#include "notefile/passage_notes.h"
#include "platform/global_block.h"
#include "reftext/reference.h"
#include "scripture/text_compare.h"
#include "scripture/text_fold.h"

namespace vellix {
namespace {

constexpr std::string_view kSearchNotes = "VxSearchNotes";
constexpr std::string_view kSearchNotesPage = "VxSearchNotesPage";
constexpr std::string_view kWholeCanon = "Gen 1:1-Rev 22:21";

// The words to find: the whole text, or with VX_SEARCH_ALL_WORDS each run of bytes between blanks;
// case folded unless the case must match, by the Unicode folding the word search uses too
// (scripture/text_fold.h), so both searches agree on what ignoring case means. A text of ASCII
// bytes only takes the fast path of A-Z to a-z, which is the same folding there.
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
    const bool unicode = !matchCase && !IsAscii(text);
    std::string_view searched = text;
    if (unicode) {
      FoldCaseOf(text, unicodeFolded, true);
      searched = unicodeFolded.text;
    } else if (!matchCase) {
      searched = FoldedCopy(text);
    }
    for (const std::string& word : words) {
      const std::size_t found = Find(searched, word);
      if (found == std::string_view::npos) return -1;
      first = std::min(first, found);
    }
    // A match in the folded copy starts at a character, whose place in the text the copy keeps.
    if (unicode) {
      first =
          first < unicodeFolded.sourceStart.size() ? unicodeFolded.sourceStart[first] : text.size();
    }
    return static_cast<std::int32_t>(first);
  }

 private:
  std::string Folded(std::string_view word) {
    if (matchCase) return std::string(word);
    FoldCaseOf(word, unicodeFolded, false);
    return unicodeFolded.text;
  }

  static bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
  std::string folded;        // the folded copy of the text last searched without case
  FoldedText unicodeFolded;  // the same for a text beyond ASCII, with the place of each byte
};

// A place in the order of the search: by first verse, then last verse, then the place of the
// note's file in the list of open files.
struct SearchPlace {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t file = 0;
  friend auto operator<=>(const SearchPlace&, const SearchPlace&) = default;
};

SearchPlace PlaceOf(NoteKey key, std::uint32_t file) { return {key.First(), key.Last(), file}; }

constexpr std::size_t kNoLimit = SIZE_MAX;
// A candidate's state before it is read, and after, when it holds no match; else the index of its
// hit.
constexpr std::size_t kUnread = SIZE_MAX;
constexpr std::size_t kNoHit = SIZE_MAX - 1;

// What a search asks: the passage, the bytes of text each hit keeps, the place after which its
// hits come, and for a page how many hits it needs (one more than it gives, to know whether one
// follows) and how many bytes of records fill a block.
struct SearchBounds {
  VerseIndex first = 0;
  VerseIndex last = 0;
  std::uint32_t textBytes = 0;
  SearchPlace after;
  std::size_t hits = kNoLimit;
  std::size_t bytes = kNoLimit;
};

struct Hit {
  StoredNote note;
  std::int32_t matchOffset = 0;
};

// One open file as the search reads it. The notes ending inside the passage come from a scan of
// their keys in key order, so by last verse; once the scan has passed a verse, the notes that begin
// at or before it and end after it come from the range tables (AppendKeysReachingBeyond). The two
// together are every note of the file that begins at or before that verse.
struct FileReading {
  ListedFile listed;
  NoteFileCode code;
  NoteKey next = 0;             // the key the scan goes on from
  bool scanned = false;         // the scan has reached the end of the passage
  std::int32_t through = 0;     // every note ending at or before this verse has been scanned
  std::size_t step = 0;         // how many notes the next step of the scan reads
  std::vector<Hit> hits;        // the hits read: the scan's in key order, then those reaching past
  std::size_t counted = 0;      // a page: of the scan's hits, those that end at or before every
                                // file's `through`, which the page is sure to have
  std::vector<NoteKey> beyond;  // once looked up, the notes that reach past `through`
  std::vector<std::size_t> beyondHit;  // for each of them kUnread, kNoHit or its index in hits
};

// The reading of a search: its files, what it found, and whether it was stopped or failed.
class PassageSearch {
 public:
  PassageSearch(std::string_view text, std::uint16_t flags, const SearchBounds& bounds,
                std::string_view code)
      : matcher(text, flags), bounds(bounds) {
    // Only notes ending at or after the first verse of the position can follow it.
    const VerseIndex from =
        static_cast<VerseIndex>(std::max<std::uint32_t>(bounds.first, bounds.after.first));
    for (const ListedFile& listed : ListedFilesOfCode(code)) {
      FileReading reading;
      reading.listed = listed;
      // The code is taken first: the handler runs between steps and may change the file.
      reading.code = listed.file->Code();
      reading.next = NoteKeyOf(0, from);
      reading.scanned = from > bounds.last;
      reading.through = reading.scanned ? bounds.last : Before(bounds.after.first);
      reading.step = std::min(bounds.hits, kSearchStepNotes);
      files.push_back(std::move(reading));
    }
  }

  // Reads every file to its end, file after file (VxSearchNotes); until stopped. false when a file
  // failed a read (it has reported it).
  bool ReadWhole() {
    for (FileReading& reading : files) {
      while (!reading.scanned) {
        if (Pause()) return true;
        if (!ScanStep(reading)) return false;
      }
      if (!LookUp(reading)) return false;
      std::vector<std::size_t> all(reading.beyond.size());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
      for (std::size_t from = 0; from < all.size(); from += kSearchStepNotes) {
        if (Pause()) return true;
        const std::size_t count = std::min(kSearchStepNotes, all.size() - from);
        if (!ReadBeyond(reading, std::span(all).subspan(from, count))) return false;
      }
    }
    return true;
  }

  // Reads the files together, as far as one page needs (VxSearchNotesPage): always the scan that
  // lags behind the others, until the hits that end where every scan has passed fill the page, or
  // every scan is done, or the handler stops it. Then the notes that reach past where each scan
  // stands are looked up, and taken into the page's order with the scans' hits, in Bible order,
  // each read when the page reaches it, until the page is full; a stopped page takes the hits up to
  // the first note it would have to read. false on a failed read.
  bool ReadPage() {
    while (!PageCanEnd()) {
      FileReading* lagging = nullptr;
      for (FileReading& reading : files) {
        if (!reading.scanned && (lagging == nullptr || reading.through < lagging->through)) {
          lagging = &reading;
        }
      }
      if (lagging == nullptr || Pause()) break;
      if (!ScanStep(*lagging)) return false;
    }
    for (FileReading& reading : files) {
      if (!LookUp(reading)) return false;
    }
    return TakePage();
  }

  bool Stopped() const noexcept { return stopped; }
  // A read failed (reported), the dates of the hits' notes included.
  bool Failed() const noexcept { return failed; }
  // The page reached the end of the search: nothing follows its last hit.
  bool ReachedEnd() const noexcept { return reachedEnd; }

  // Every hit read (VxSearchNotes), file after file.
  FoundNotes AllHits() {
    FoundNotes found(bounds.textBytes != 0);
    for (FileReading& reading : files) {
      for (Hit& hit : reading.hits) found.AppendHit(std::move(hit.note), hit.matchOffset);
      if (!found.ReadDates(*reading.listed.file)) failed = true;
      found.EndFile(reading.code);
    }
    return found;
  }

  // The hits a page took, file after file, and the place of each file in the list.
  FoundNotes PageHits(std::vector<std::uint32_t>& places) {
    FoundNotes found(bounds.textBytes != 0);
    for (std::size_t file = 0; file < files.size(); ++file) {
      for (const std::size_t index : taken[file]) {
        Hit& hit = files[file].hits[index];
        found.AppendHit(std::move(hit.note), hit.matchOffset);
      }
      if (!found.ReadDates(*files[file].listed.file)) failed = true;
      found.EndFile(files[file].code);
      places.push_back(files[file].listed.place);
    }
    return found;
  }

 private:
  // The verse before the first one of a place: after it, nothing of that verse has been read.
  static std::int32_t Before(std::uint32_t verse) { return static_cast<std::int32_t>(verse) - 1; }

  // The least a hit adds to a block: its record, a reference of at least one character, and its
  // text, each with its zero. Hits whose least bytes pass a block's are more than one block holds.
  std::size_t LeastBytesOf(const Hit& hit) const {
    return sizeof(VxNoteRecord) + 2 + (bounds.textBytes != 0 ? hit.note.text.size() + 1 : 0);
  }

  // Between two steps, with no read scope open, asks Should_I_Quit with the note read last;
  // true when the answer stops the search. The first step of a search is not asked for.
  bool Pause() {
    if (!begun) {
      begun = true;
      return false;
    }
    const std::string progress = std::string(lastCode.View()) + ":" +
                                 (lastRead == 0 ? std::string() : FullReference(lastRead));
    if (Should_I_Quit(progress.c_str()) != 0) stopped = true;
    return stopped;
  }

  // A step begins to read reading: the progress names its file, and no note of it until one is
  // read.
  void Reading(const FileReading& reading) {
    if (lastCode.View() != reading.code.View()) lastRead = 0;
    lastCode = reading.code;
  }

  // The note of reading read under key, with its whole text: a hit when the text holds the words.
  void Consider(FileReading& reading, NoteKey key, std::string_view text) {
    const std::int32_t at = matcher.FirstMatch(text);
    if (at < 0) return;
    Hit hit;
    hit.note.key = key;
    if (bounds.textBytes != 0) {
      hit.note.text.assign(text.substr(0, bounds.textBytes));
      hit.note.length = static_cast<std::uint32_t>(text.size());
    }
    hit.matchOffset = at;
    reading.hits.push_back(std::move(hit));
  }

  // One step of the scan of reading, in a read scope of its own.
  bool ScanStep(FileReading& reading) {
    NoteFile& file = *reading.listed.file;
    file.Activate();
    Reading(reading);
    NoteKey next = 0;
    {
      const NoteFileReadScope scope(file);
      const Status read = VisitNotesBetween(
          file, reading.next, NoteKeyOf(0xFFFF, bounds.last), reading.step,
          [&](NoteKey key, std::string_view text) {
            lastRead = key;
            if (PlaceOf(key, reading.listed.place) > bounds.after) Consider(reading, key, text);
          },
          next);
      if (!read.ok()) return false;
    }
    // Every note ending before the verse of the next key has been read; of that verse maybe not.
    reading.next = next;
    reading.scanned = next == 0;
    reading.through = reading.scanned ? bounds.last : Before(NoteKey(next).Last());
    reading.step = std::min(reading.step * 2, kSearchStepNotes);
    return true;
  }

  // The keys of the notes of reading that follow the position, begin at or before the verse its
  // scan has passed and end after it, and that the scan has not read.
  bool LookUp(FileReading& reading) {
    // Nothing after the position begins at or before a verse before its first verse.
    if (reading.through < 1 || reading.through < static_cast<std::int32_t>(bounds.after.first)) {
      return true;
    }
    NoteFile& file = *reading.listed.file;
    file.Activate();
    std::vector<NoteKey> keys;
    {
      const NoteFileReadScope scope(file);
      if (!AppendKeysReachingBeyond(file, static_cast<VerseIndex>(reading.through), keys).ok()) {
        return false;
      }
    }
    for (const NoteKey key : keys) {
      const bool scannedAlready = !reading.scanned && key < reading.next;
      if (!scannedAlready && PlaceOf(key, reading.listed.place) > bounds.after) {
        reading.beyond.push_back(key);
      }
    }
    reading.beyondHit.assign(reading.beyond.size(), kUnread);
    return true;
  }

  // Reads the notes reaching past the scan of reading at the given indexes of its beyond keys, in
  // a read scope of its own.
  bool ReadBeyond(FileReading& reading, std::span<const std::size_t> indexes) {
    std::vector<NoteKey> keys;
    for (const std::size_t index : indexes) {
      keys.push_back(reading.beyond[index]);
      reading.beyondHit[index] = kNoHit;
    }
    NoteFile& file = *reading.listed.file;
    file.Activate();
    Reading(reading);
    const NoteFileReadScope scope(file);
    std::size_t at = 0;  // the notes come in the order of keys, those that are gone left out
    return VisitNotesOfKeys(file, keys,
                            [&](NoteKey key, std::string_view text) {
                              lastRead = key;
                              while (keys[at] != key) ++at;
                              const std::size_t before = reading.hits.size();
                              Consider(reading, key, text);
                              if (reading.hits.size() != before)
                                reading.beyondHit[indexes[at]] = before;
                            })
        .ok();
  }

  // The verse up to which every file's notes ending there have been scanned.
  std::int32_t CommonThrough() const {
    std::int32_t through = bounds.last;
    for (const FileReading& reading : files) through = std::min(through, reading.through);
    return through;
  }

  // Whether the scans have read enough for the page: every scan done, or the hits that end at or
  // before the verse every scan has passed are as many as the page needs or more than its block
  // holds. Those hits are sure to be in the page's order before any note not read yet.
  bool PageCanEnd() {
    const std::int32_t through = CommonThrough();
    bool allScanned = true;
    for (FileReading& reading : files) {
      allScanned = allScanned && reading.scanned;
      while (reading.counted < reading.hits.size() &&
             static_cast<std::int32_t>(reading.hits[reading.counted].note.Last()) <= through) {
        sureBytes += LeastBytesOf(reading.hits[reading.counted]);
        ++reading.counted;
        ++sureHits;
      }
    }
    return allScanned || sureHits >= bounds.hits || sureBytes > bounds.bytes;
  }

  struct Entry {
    SearchPlace place;
    std::size_t file = 0;
    std::size_t index = 0;  // into the file's hits, or its beyond keys
    bool beyond = false;
  };

  // Reads, after asking the handler, the next unread notes reaching past a scan from entry from on
  // in the page's order, at most a step of them, file by file. false when stopped or failed.
  bool ReadBeyondStep(const std::vector<Entry>& entries, std::size_t from) {
    if (stopped || Pause()) return false;
    std::vector<std::vector<std::size_t>> perFile(files.size());
    std::size_t count = 0;
    for (std::size_t i = from; i < entries.size() && count < beyondStep; ++i) {
      const Entry& entry = entries[i];
      if (entry.beyond && files[entry.file].beyondHit[entry.index] == kUnread) {
        perFile[entry.file].push_back(entry.index);
        ++count;
      }
    }
    beyondStep = std::min(beyondStep * 2, kSearchStepNotes);
    for (std::size_t file = 0; file < files.size(); ++file) {
      if (!perFile[file].empty() && !ReadBeyond(files[file], perFile[file])) {
        failed = true;
        return false;
      }
    }
    return true;
  }

  // Takes the page's hits in its order: those of every file that begin at or before the verse
  // every scan has passed, the scans' hits and the notes reaching past the scans together.
  bool TakePage() {
    const std::int32_t through = CommonThrough();
    std::vector<Entry> entries;
    for (std::size_t file = 0; file < files.size(); ++file) {
      const FileReading& reading = files[file];
      for (std::size_t i = 0; i < reading.hits.size(); ++i) {
        if (static_cast<std::int32_t>(reading.hits[i].note.First()) <= through) {
          entries.push_back({PlaceOf(reading.hits[i].note.key, reading.listed.place), file, i});
        }
      }
      for (std::size_t i = 0; i < reading.beyond.size(); ++i) {
        if (static_cast<std::int32_t>(NoteKey(reading.beyond[i]).First()) <= through) {
          entries.push_back({PlaceOf(reading.beyond[i], reading.listed.place), file, i, true});
        }
      }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.place < b.place; });
    taken.assign(files.size(), {});
    beyondStep = std::min(bounds.hits, kSearchStepNotes);
    std::size_t hits = 0;
    std::size_t bytes = 0;
    bool sure = true;  // every entry before the current one was read
    for (std::size_t i = 0; i < entries.size() && hits < bounds.hits && bytes <= bounds.bytes;
         ++i) {
      const Entry& entry = entries[i];
      FileReading& reading = files[entry.file];
      std::size_t index = entry.index;
      if (entry.beyond) {
        if (reading.beyondHit[index] == kUnread && !ReadBeyondStep(entries, i)) {
          if (failed) return false;
          sure = false;
          break;
        }
        index = reading.beyondHit[index];
        if (index == kNoHit) continue;
      }
      taken[entry.file].push_back(index);
      ++hits;
      bytes += LeastBytesOf(reading.hits[index]);
    }
    const bool full = hits >= bounds.hits || bytes > bounds.bytes;
    bool allScanned = true;
    for (const FileReading& reading : files) allScanned = allScanned && reading.scanned;
    reachedEnd = sure && !full && allScanned;
    return true;
  }

  Matcher matcher;
  SearchBounds bounds;
  std::vector<FileReading> files;
  bool begun = false;
  bool stopped = false;
  bool failed = false;
  bool reachedEnd = false;
  NoteFileCode lastCode;  // the file read last and its note read last, for the progress text
  NoteKey lastRead = 0;
  std::size_t sureHits = 0;   // a page: the hits it is sure to have
  std::size_t sureBytes = 0;  // and their least bytes
  std::size_t beyondStep = kSearchStepNotes;
  std::vector<std::vector<std::size_t>> taken;  // a page: per file, the indexes of its hits
};

// A search text of more than VX_SEARCH_TEXT_MAX bytes is refused, reported.
bool AcceptedText(std::string_view text) {
  if (text.size() <= VX_SEARCH_TEXT_MAX) return true;
  ReportFailure(StatusCode::kTooLong,
                "The search text " + QuotedForMessage(text) + " is longer than 255 bytes.",
                kErrorCaption);
  return false;
}

// A position of fewer bytes than this header's VxSearchPosition is refused, reported; NULL stands
// for the first page's.
bool AcceptedPosition(const VxSearchPosition* position) {
  constexpr std::size_t kPositionSize = sizeof(VxSearchPosition);
  if (position == nullptr || position->size >= kPositionSize) return true;
  ReportFailure(StatusCode::kRefused,
                "The search position holds " + std::to_string(position->size) +
                    " bytes; VxSearchNotesPage needs a VxSearchPosition of at least " +
                    std::to_string(kPositionSize) + ".",
                kErrorCaption);
  return false;
}

SearchBounds BoundsOf(VerseIndex first, VerseIndex last, std::uint32_t textBytes) {
  SearchBounds bounds;
  bounds.first = first;
  bounds.last = last;
  bounds.textBytes = std::min<std::uint32_t>(textBytes, kMaxNoteLength);
  return bounds;
}

}  // namespace

VxHandle SearchNotes(std::string_view text, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes) {
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  if (!AcceptedText(text) || !ReadPassage(passage.empty() ? kWholeCanon : passage, first, last)) {
    return 0;
  }
  PassageSearch search(text, flags, BoundsOf(first, last, textBytes), code);
  if (!search.ReadWhole()) return 0;
  const FoundNotes found = search.AllHits();
  if (search.Failed()) return 0;
  return NoteRecordBlock(found, search.Stopped() ? VX_RESULT_STOPPED : 0, kSearchNotes);
}

VxHandle SearchNotesPage(std::string_view text, std::string_view passage, std::string_view code,
                         std::uint16_t flags, std::uint32_t textBytes, std::uint32_t maxHits,
                         VxSearchPosition* position) {
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  if (!AcceptedText(text) || !AcceptedPosition(position) ||
      !ReadPassage(passage.empty() ? kWholeCanon : passage, first, last)) {
    return 0;
  }
  SearchBounds bounds = BoundsOf(first, last, textBytes);
  if (position != nullptr) {
    bounds.after = {position->firstVerse, position->lastVerse, position->file};
  }
  const std::size_t records = maxHits == 0 ? kNoLimit : std::size_t{maxHits};
  // One hit more than the page gives tells whether another follows.
  bounds.hits = maxHits == 0 ? kNoLimit : records + 1;
  bounds.bytes = kMaxBlockBytes - sizeof(VxResultHeader);
  PassageSearch search(text, flags, bounds, code);
  if (!search.ReadPage()) return 0;
  std::uint32_t resultFlags = 0;
  if (search.Stopped()) resultFlags |= VX_RESULT_STOPPED;
  if (search.Stopped() && !search.ReachedEnd()) resultFlags |= VX_RESULT_MORE;
  std::vector<std::uint32_t> places;
  const FoundNotes found = search.PageHits(places);
  if (search.Failed()) return 0;
  PlacedRecords placed;
  const VxHandle block =
      NoteRecordBlock(found, resultFlags, kSearchNotesPage, {records, true}, &placed);
  if (block != 0 && placed.count != 0 && position != nullptr) {
    const NoteKey key = found.Keys()[placed.lastIndex];
    position->firstVerse = key.First();
    position->lastVerse = key.Last();
    position->file = places[found.FileOfEachNote()[placed.lastIndex]];
  }
  return block;
}

}  // namespace vellix
