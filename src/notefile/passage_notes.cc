// Finding the notes of one file that overlap a passage.
#include "notefile/passage_notes.h"

#include <algorithm>
#include <iterator>

#include "indexlib/index_key.h"
#include "indexlib/note_history.h"
#include "notefile/failure_report.h"
#include "notefile/range_entry_mend.h"
#include "notefile/range_entry_plan.h"
#include "notefile/range_table.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// The text up to its first zero byte: a stored record ends in its terminating zero.
std::string_view UpToZero(std::string_view data) {
  return data.substr(0, std::min(data.size(), data.find('\0')));
}

// A note without its text.
StoredNote NoteOf(NoteKey key) {
  StoredNote note;
  note.key = key;
  return note;
}

// A note of the record stored under key, text being what of the record a reader of that way
// reads (its text up to the first zero byte).
StoredNote NoteOf(NoteKey key, std::string_view stored, std::string_view text,
                  std::uint32_t textBytes) {
  StoredNote note = NoteOf(key);
  note.length = static_cast<std::uint32_t>(text.size());
  note.text.assign(text.substr(0, textBytes));
  note.fingerprinted = true;
  note.fingerprint = TextFingerprint(stored);
  return note;
}

// What a read of a record under one key gives of its text: as a find into a block of
// kReadBlockSize bytes reads it, up to the first zero byte.
std::string_view TextOfBlock(std::string_view stored) {
  return UpToZero(stored.substr(0, kReadBlockSize));
}

Status ReadFailed(IndexFile& index) {
  return ReportFailure(index.lastError().kind(),
                       "The notes could not be read: " + index.lastError().message(),
                       kErrorCaption);
}

// The keys of the notes that cover verse and end after it. A note with range entries has exactly
// one entry that covers verse: under verse itself when verse lies in the note's first or last
// chapter, else under verse 1 of verse's chapter; notes without entries that cover more than one
// verse are one whole chapter or one whole book, or notes across books whose entries a mend could
// not add yet (NoteFile::UnmendedKeys). An entry whose note does not cover what it
// stands under (IsCoveringEntry) is passed over: its note need not overlap the passage, nor begin
// before verse. The keys of the whole chapter and the whole book are looked up unless
// exactUnchecked, for a caller that reads the record of every key next and passes over those the
// file does not hold. failed tells when the file failed a read.
std::vector<NoteKey> KeysReachingBeyond(NoteFile& file, VerseIndex verse, bool exactUnchecked,
                                        bool& failed) {
  const Versification& v = TheVersification();
  const BookNumber book = v.BookOf(verse);
  const ChapterNumber chapter = v.ChapterOf(verse, book);
  const VerseIndex chapterStart = v.VerseIndexOf(book, chapter, 1);
  std::vector<NoteKey> keys;
  IndexFile& index = file.Index();
  const auto scan = [&](int table, VerseIndex entryVerse) {
    return index.scanEntries(table, entryVerse, [&](const unsigned char* data) {
      const NoteKey key = NoteKeyValue(data);
      if (key.Last() > verse && IsCoveringEntry(table, entryVerse, key)) keys.push_back(key);
    });
  };
  if (scan(RANGE_TABLE, verse) != kIndexOk || scan(WHOLE_CHAPTER_TABLE, chapterStart) != kIndexOk) {
    failed = true;
  }
  const NoteKey chapterKey = NoteKeyOf(chapterStart, v.LastVerseOfChapter(book, chapter));
  const NoteKey bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  // A key that ends at verse or before it cannot reach beyond: it is not looked up. In a book of
  // one chapter the chapter's key is the book's.
  const auto reachesBeyond = [&](NoteKey key) { return key.Last() > verse; };
  const auto held = [&](NoteKey key) { return exactUnchecked || file.NoteExists(key); };
  if (reachesBeyond(chapterKey) && held(chapterKey)) keys.push_back(chapterKey);
  if (bookKey != chapterKey && reachesBeyond(bookKey) && held(bookKey)) keys.push_back(bookKey);
  // Notes across books whose entries a mend could not add yet.
  for (const NoteKey key : UnmendedKeysCovering(file, verse)) {
    if (reachesBeyond(key)) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// visit(key, stored) with the whole stored record under each of keys, in their order; a key
// whose record is gone (an entry left by another program) or was never looked up is passed over.
// Each is a scan of one key, through the statement of the scans of a key range.
using RecordOfKeyVisit = std::function<void(NoteKey key, std::string_view stored)>;
Status VisitRecordsOfKeys(IndexFile& index, std::span<const NoteKey> keys,
                          const RecordOfKeyVisit& visit) {
  for (const NoteKey key : keys) {
    const int scanned = index.scan(key, key, true, [&](std::uint32_t, std::string_view stored) {
      visit(key, stored);
      return true;
    });
    if (scanned != kIndexOk) return ReadFailed(index);
  }
  return Status::Ok();
}

}  // namespace

Status AppendNotesOverlapping(NoteFile& file, VerseIndex first, VerseIndex last,
                              std::uint32_t textBytes, std::vector<StoredNote>& out) {
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  const bool withTexts = textBytes != 0;
  const int scanned = index.scan(
      NoteKeyOf(0, first), NoteKeyOf(0xFFFF, last), withTexts,
      [&](std::uint32_t key, std::string_view stored) {
        if (!NamesPassage(key)) return true;
        out.push_back(withTexts ? NoteOf(key, stored, UpToZero(stored), textBytes) : NoteOf(key));
        return true;
      });
  if (scanned != kIndexOk) return ReadFailed(index);
  // With texts, the notes of the whole chapter and book are looked for by the read of their texts.
  bool failed = false;
  const std::vector<NoteKey> beyond = KeysReachingBeyond(file, last, withTexts, failed);
  if (failed) return ReadFailed(index);
  if (!withTexts) {
    for (const NoteKey key : beyond) out.push_back(NoteOf(key));
    return Status::Ok();
  }
  return VisitRecordsOfKeys(index, beyond, [&](NoteKey key, std::string_view stored) {
    out.push_back(NoteOf(key, stored, TextOfBlock(stored), textBytes));
  });
}

Status AppendNoteKeysOverlapping(NoteFile& file, VerseIndex first, VerseIndex last,
                                 std::vector<NoteKey>& out) {
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  std::vector<std::uint32_t> scanned;
  if (index.scanKeys(NoteKeyOf(0, first), NoteKeyOf(0xFFFF, last), scanned) != kIndexOk) {
    return ReadFailed(index);
  }
  std::copy_if(scanned.begin(), scanned.end(), std::back_inserter(out),
               [](NoteKey key) { return NamesPassage(key); });
  bool failed = false;
  const std::vector<NoteKey> beyond = KeysReachingBeyond(file, last, false, failed);
  if (failed) return ReadFailed(index);
  out.insert(out.end(), beyond.begin(), beyond.end());
  return Status::Ok();
}

Status VisitNotesBetween(NoteFile& file, NoteKey from, NoteKey to, std::size_t limit,
                         const StoredNoteVisit& visit, NoteKey& next) {
  next = 0;
  IndexFile& index = file.Index();
  if (!index.isOpen() || from > to) return Status::Ok();
  std::size_t visited = 0;
  const int scanned = index.scan(from, to, true, [&](std::uint32_t key, std::string_view data) {
    if (visited == limit) {
      next = key;
      return false;
    }
    ++visited;
    if (NamesPassage(key)) visit(key, UpToZero(data));
    return true;
  });
  return scanned == kIndexOk ? Status::Ok() : ReadFailed(index);
}

Status AppendKeysReachingBeyond(NoteFile& file, VerseIndex verse, std::vector<NoteKey>& out) {
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  bool failed = false;
  const std::vector<NoteKey> beyond = KeysReachingBeyond(file, verse, false, failed);
  if (failed) return ReadFailed(index);
  out.insert(out.end(), beyond.begin(), beyond.end());
  return Status::Ok();
}

Status VisitNotesOfKeys(NoteFile& file, std::span<const NoteKey> keys,
                        const StoredNoteVisit& visit) {
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  return VisitRecordsOfKeys(
      index, keys, [&](NoteKey key, std::string_view stored) { visit(key, TextOfBlock(stored)); });
}

Status CountNotes(NoteFile& file, std::uint32_t& count) {
  count = 0;
  IndexFile& index = file.Index();
  if (!index.isOpen()) return Status::Ok();
  std::vector<std::uint32_t> keys;
  if (index.scanKeys(0, UINT32_MAX, keys) != kIndexOk) return ReadFailed(index);
  count = static_cast<std::uint32_t>(
      std::count_if(keys.begin(), keys.end(), [](NoteKey key) { return NamesPassage(key); }));
  return Status::Ok();
}

}  // namespace vellix
