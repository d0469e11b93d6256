// The word search: each file's index gives the keys and scores of its matching notes (a cost that
// grows with the hits, not with the notes); they are ordered and paged here, and only the notes of
// the page are read again for their texts and the offsets of their matches.
#include "lookup/word_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "lookup/note_file_walk.h"
#include "lookup/note_record_block.h"
#include "lookup/passage_lookup.h"
#include "lookup/word_query.h"
#include "notefile/failure_report.h"
#include "notefile/word_notes.h"
#include "platform/global_block.h"
#include "reftext/note_key.h"

namespace vellix {
namespace {

constexpr std::string_view kWholeCanon = "Gen 1:1-Rev 22:21";
constexpr std::size_t kPositionSize = sizeof(VxWordPosition);

struct Candidate {
  Candidate(NoteKey key, std::uint32_t file, std::size_t listed, double score)
      : key(key),
        file(file),
        listed(listed),
        score(score),
        bibleOrder(std::uint64_t{key.First()} << 48 | std::uint64_t{key.Last()} << 32 | file) {}
  NoteKey key;
  std::uint32_t file;  // the place of its file among the open files
  std::size_t listed;  // its index in the files searched
  double score;
  std::uint64_t bibleOrder;  // first verse, last verse, file: compared as one number
};

// The order of the search: Bible order, ranked by score first.
bool Before(const Candidate& a, const Candidate& b, bool ranked) {
  if (ranked && a.score != b.score) return a.score < b.score;
  return a.bibleOrder < b.bibleOrder;
}

// A hit of the page, once read again.
struct PageHit {
  Candidate candidate{0, 0, 0, 0};
  NoteFileCode code;
  std::string reference;
  std::string text;
  std::uint32_t length = 0;
  // Its matches, as offset and length pairs: matchNumbers numbers from matchesAt in the search's
  // one store of them (MatchStore), so that a hit costs no allocation of its own for them.
  std::size_t matchesAt = 0;
  std::size_t matchNumbers = 0;
};

using MatchStore = std::vector<std::uint32_t>;

bool AcceptedPosition(const VxWordPosition* position) {
  if (position == nullptr || position->size >= kPositionSize) return true;
  ReportFailure(StatusCode::kRefused,
                "The word search position holds " + std::to_string(position->size) +
                    " bytes; VxSearchWords needs a VxWordPosition of at least " +
                    std::to_string(kPositionSize) + ".",
                kErrorCaption);
  return false;
}

std::size_t Aligned(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }

// The bytes one hit adds to the block: its record, its matches, its reference and text with zeros.
std::size_t BytesOf(const PageHit& hit) {
  return sizeof(VxWordHit) + hit.matchNumbers / 2 * sizeof(VxWordMatch) + hit.reference.size() + 1 +
         hit.text.size() + 1;
}

VxHandle WordHitBlock(const std::vector<PageHit>& hits, const MatchStore& store,
                      std::uint32_t flags, bool withText) {
  std::size_t bytes = sizeof(VxResultHeader);
  for (const PageHit& hit : hits) bytes += BytesOf(hit);
  bytes = Aligned(bytes);
  GlobalBlock block(kResultBlockFlags, static_cast<std::uint32_t>(bytes));
  if (!block.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalAlloc Error in VxSearchWords", kErrorCaption);
    return 0;
  }
  LockedBlock locked(block.handle());
  if (!locked.ok()) {
    ReportFailure(StatusCode::kOutOfMemory, "GlobalLock Error in VxSearchWords", kErrorCaption);
    return 0;
  }
  char* at = locked.data();
  VxResultHeader header{};
  header.count = static_cast<std::uint32_t>(hits.size());
  header.bytesUsed = static_cast<std::uint32_t>(bytes);
  header.flags = flags;
  header.recordSize = sizeof(VxWordHit);
  std::memcpy(at, &header, sizeof header);
  // Records, then every match array (4-byte fields after 8-byte records stay aligned), then the
  // texts.
  std::size_t matchesAt = sizeof(VxResultHeader) + hits.size() * sizeof(VxWordHit);
  std::size_t textAt = matchesAt;
  for (const PageHit& hit : hits) textAt += hit.matchNumbers / 2 * sizeof(VxWordMatch);
  const auto putText = [&](std::string_view text) {
    const std::size_t offset = textAt;
    text.copy(at + offset, text.size());
    textAt += text.size() + 1;
    return static_cast<std::uint32_t>(offset);
  };
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const PageHit& hit = hits[i];
    VxWordHit record{};
    const std::string_view code = hit.code.View();
    code.copy(record.note.code, std::min(code.size(), sizeof record.note.code - 1));
    record.note.firstVerse = static_cast<std::uint16_t>(hit.candidate.key & 0xFFFF);
    record.note.lastVerse = static_cast<std::uint16_t>(hit.candidate.key >> 16);
    record.note.referenceOffset = putText(hit.reference);
    if (withText) {
      record.note.textOffset = putText(hit.text);
      record.note.textLength = static_cast<std::uint32_t>(hit.text.size());
      record.note.noteLength = hit.length;
    }
    const std::uint32_t* matches = store.data() + hit.matchesAt;
    record.note.matchOffset = hit.matchNumbers == 0 ? -1 : static_cast<std::int32_t>(matches[0]);
    record.matchesOffset = static_cast<std::uint32_t>(matchesAt);
    record.matchCount = static_cast<std::uint32_t>(hit.matchNumbers / 2);
    record.score = hit.candidate.score;
    std::memcpy(at + matchesAt, matches, hit.matchNumbers * sizeof(std::uint32_t));
    matchesAt += hit.matchNumbers * sizeof(std::uint32_t);
    std::memcpy(at + sizeof(VxResultHeader) + i * sizeof(VxWordHit), &record, sizeof record);
  }
  return block.Release();
}

// What one search asks, as its steps need it.
struct SearchOf {
  std::string_view query;  // in FTS5's syntax
  bool fold;
  VerseIndex first;
  VerseIndex last;
  std::uint32_t textBytes;
};

bool InPassage(NoteKey key, const SearchOf& search) {
  return NamesPassage(key) && key.First() <= search.last && key.Last() >= search.first;
}

// Completes a hit read again and adds it to the page; false, adding nothing, when the block would
// be fuller than it can be.
bool AddToPage(PageHit&& hit, const std::vector<ListedFile>& files, const SearchOf& search,
               std::size_t& bytes, std::vector<PageHit>& page) {
  hit.code = files[hit.candidate.listed].file->Code();
  if (search.textBytes == 0) hit.length = 0;
  hit.reference = FullReference(hit.candidate.key);
  const std::size_t more = BytesOf(hit) + 8;
  if (bytes + more > kMaxBlockBytes) return false;
  bytes += more;
  page.push_back(std::move(hit));
  return true;
}

// A note's text and matches as read with them.
void TakeRead(PageHit& hit, std::string_view noteText, const std::vector<std::uint32_t>& spans,
              const SearchOf& search, MatchStore& store) {
  hit.length = static_cast<std::uint32_t>(noteText.size());
  if (search.textBytes != 0) hit.text.assign(noteText.substr(0, search.textBytes));
  hit.matchesAt = store.size();
  hit.matchNumbers = spans.size();
  store.insert(store.end(), spans.begin(), spans.end());
}

// The first page of a search of the whole canon in Bible order that asks for as many hits as one
// block holds: every hit is read again anyway, so each file's hits are read once, with their texts
// and matches, in one read transaction, rather than their keys first and then their matches.
bool ReadWholeInOnePass(const std::vector<ListedFile>& files, const SearchOf& search,
                        std::vector<PageHit>& page, MatchStore& store, bool& more) {
  std::vector<PageHit> hits;
  for (std::size_t listed = 0; listed < files.size(); ++listed) {
    NoteFile& file = *files[listed].file;
    file.Activate();
    KeepWordIndex(file);
    const NoteFileReadScope scope(file);
    const Status status = WordMatchesOf(
        file, search.query, search.fold, {}, true,
        [&](std::uint32_t key, std::string_view noteText, const std::vector<std::uint32_t>& spans) {
          if (!InPassage(key, search)) return;
          PageHit& hit = hits.emplace_back();
          hit.candidate = Candidate(key, files[listed].place, listed, 0);
          TakeRead(hit, noteText, spans, search, store);
        });
    if (!status.ok()) return false;
  }
  // Sorted by their order and place, not moved about themselves.
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) order.emplace_back(hits[i].candidate.bibleOrder, i);
  std::sort(order.begin(), order.end());
  std::size_t bytes = sizeof(VxResultHeader);
  for (const auto& [bibleOrder, i] : order) {
    if (!AddToPage(std::move(hits[i]), files, search, bytes, page)) {
      more = true;
      break;
    }
  }
  return true;
}

// Any other page: the keys (and scores) of every hit in each file, ordered, and then the page's
// hits read again in steps, each one pass per file over the query's matches (WordMatchesOf); a
// step is as many hits as the page still needs, so a note that no longer matches (changed since
// its key was read) makes the next step read one more.
bool ReadPageInSteps(const std::vector<ListedFile>& files, const SearchOf& search, bool ranked,
                     std::uint32_t maxHits, const VxWordPosition* position,
                     std::vector<PageHit>& page, MatchStore& store, bool& more) {
  std::vector<Candidate> candidates;
  // Per file, how many of its index's hits are candidates.
  std::vector<std::size_t> hitsOfFile(files.size());
  for (std::size_t listed = 0; listed < files.size(); ++listed) {
    NoteFile& file = *files[listed].file;
    file.Activate();
    KeepWordIndex(file);
    std::vector<WordHit> hits;
    {
      const NoteFileReadScope scope(file);
      if (!FindWordsOf(file, search.query, search.fold, ranked, hits).ok()) return false;
    }
    for (const WordHit& hit : hits) {
      if (InPassage(hit.key, search)) {
        candidates.emplace_back(hit.key, files[listed].place, listed, hit.score);
      }
    }
    hitsOfFile[listed] = hits.size();
  }
  const auto before = [&](const Candidate& a, const Candidate& b) { return Before(a, b, ranked); };
  if (position != nullptr && (position->firstVerse != 0 || position->given != 0)) {
    const Candidate after(NoteKeyOf(position->firstVerse, position->lastVerse), position->file, 0,
                          position->score);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const Candidate& c) { return !before(after, c); }),
                     candidates.end());
  }
  // Only the page's candidates need their order: the first `wanted` are sorted, and the rest only
  // when a step needs more of them (a note that no longer matches).
  const std::size_t wanted = maxHits == 0 ? SIZE_MAX : maxHits;
  std::size_t sorted = std::min(wanted, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(sorted),
                    candidates.end(), before);
  std::size_t next = 0;
  std::size_t bytes = sizeof(VxResultHeader);
  bool full = false;
  while (!full && next < candidates.size() && page.size() < wanted) {
    const std::size_t step = std::min(wanted - page.size(), candidates.size() - next);
    if (next + step > sorted) {
      std::sort(candidates.begin() + static_cast<std::ptrdiff_t>(sorted), candidates.end(), before);
      sorted = candidates.size();
    }
    std::vector<std::vector<NoteKey>> keysOfFile(files.size());
    for (std::size_t i = next; i < next + step; ++i) {
      keysOfFile[candidates[i].listed].push_back(candidates[i].key);
    }
    // Per file, the key's text and matches as read.
    std::vector<std::unordered_map<std::uint32_t, PageHit>> read(files.size());
    for (std::size_t listed = 0; listed < files.size(); ++listed) {
      if (keysOfFile[listed].empty()) continue;
      read[listed].reserve(keysOfFile[listed].size());
      NoteFile& file = *files[listed].file;
      const NoteFileReadScope scope(file);
      // A step that wants every hit the file's index gave reads them all, without testing each
      // against the keys.
      const bool everyMatch = keysOfFile[listed].size() == hitsOfFile[listed];
      const Status status =
          WordMatchesOf(file, search.query, search.fold, keysOfFile[listed], everyMatch,
                        [&](std::uint32_t key, std::string_view noteText,
                            const std::vector<std::uint32_t>& spans) {
                          TakeRead(read[listed][key], noteText, spans, search, store);
                        });
      if (!status.ok()) return false;
    }
    for (std::size_t i = next; i < next + step; ++i) {
      const Candidate& candidate = candidates[i];
      const auto found = read[candidate.listed].find(candidate.key);
      if (found == read[candidate.listed].end()) continue;  // changed since the keys were read
      PageHit hit = std::move(found->second);
      hit.candidate = candidate;
      if (!AddToPage(std::move(hit), files, search, bytes, page)) {
        next = i;
        full = true;
        break;
      }
    }
    if (!full) next += step;
  }
  more = next < candidates.size();
  return true;
}

}  // namespace

VxHandle SearchWords(std::string_view text, std::string_view passage, std::string_view code,
                     std::uint16_t flags, std::uint32_t textBytes, std::uint32_t maxHits,
                     VxWordPosition* position) {
  const bool fold = (flags & VX_WORDS_FOLD_DIACRITICS) != 0;
  const bool ranked = (flags & VX_WORDS_RANKED) != 0;
  if (text.size() > VX_SEARCH_TEXT_MAX) {
    ReportFailure(StatusCode::kTooLong,
                  "The word search " + QuotedForMessage(text) + " is longer than 255 bytes.",
                  kErrorCaption);
    return 0;
  }
  std::string query;
  std::string why;
  if (!TranslateWordQuery(text, (flags & VX_WORDS_ANY) != 0, fold, query, why)) {
    ReportFailure(StatusCode::kRefused, why, kErrorCaption);
    return 0;
  }
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  if (!AcceptedPosition(position) ||
      !ReadPassage(passage.empty() ? kWholeCanon : passage, first, last)) {
    return 0;
  }
  textBytes = std::min<std::uint32_t>(textBytes, kMaxNoteLength);

  const NoteFileList::Use use(TheNoteFileList());
  const std::vector<ListedFile> files = ListedFilesOfCode(code);
  const SearchOf search{query, fold, first, last, textBytes};
  std::vector<PageHit> page;
  MatchStore store;
  bool more = false;
  const bool fromTheStart =
      position == nullptr || (position->firstVerse == 0 && position->given == 0);
  const bool read =
      maxHits == 0 && !ranked && fromTheStart && passage.empty()
          ? ReadWholeInOnePass(files, search, page, store, more)
          : ReadPageInSteps(files, search, ranked, maxHits, position, page, store, more);
  if (!read) return 0;
  const VxHandle block = WordHitBlock(page, store, more ? VX_RESULT_MORE : 0, textBytes != 0);
  if (block != 0 && position != nullptr && !page.empty()) {
    const Candidate& lastGiven = page.back().candidate;
    position->firstVerse = static_cast<std::uint16_t>(lastGiven.key & 0xFFFF);
    position->lastVerse = static_cast<std::uint16_t>(lastGiven.key >> 16);
    position->file = lastGiven.file;
    position->score = lastGiven.score;
    position->given += static_cast<std::uint32_t>(page.size());
  }
  return block;
}

}  // namespace vellix
