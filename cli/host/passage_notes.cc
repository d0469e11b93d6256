/*
 * Turns the result blocks the library returns by handle into plain vectors. TakeRecords does the
 * locking, bounds checks and freeing, and its two callbacks choose what to keep of the header and
 * of a record. The passage calls build on one another: NotesOfSets hands the books to
 * NotesOfPassages, which asks NotesOfPassage for one passage at a time, which reads its block
 * through TakePassageNotes and sorts it. A nullopt at any step ends the whole request, so notes
 * already gathered are dropped.
 */
#include "host/passage_notes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "host/library_block.h"
#include "host/note_order.h"
#include "passages/library_text.h"

namespace vellix::cli {
namespace {

// Reads a result block into a Result and frees it: onHeader(result, header) once, then
// onRecord(result, record, block, used) for each record that is at least a Record and lies within
// the block's used bytes. nullopt for handle 0 (the library's failure, which it has shown) or a
// block that cannot be locked.
template <typename Record, typename Result, typename OnHeader, typename OnRecord>
std::optional<Result> TakeRecords(VxHandle handle, OnHeader onHeader, OnRecord onRecord) {
  if (handle == 0) return std::nullopt;
  std::optional<Result> result;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  if (block != nullptr) {
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    // The smaller of the size the header states and the size of the allocation bounds the reads of
    // records and their texts.
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    result.emplace();
    onHeader(*result, header);
    for (std::uint32_t i = 0; i < header.count; ++i) {
      // The step is the library's recordSize, not sizeof(Record), so records longer than the
      // struct known here still line up: with a recordSize of 40, record 2 starts 80 bytes after
      // the header. A smaller recordSize, or a record that would pass used, ends the loop and
      // keeps what was read.
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      if (header.recordSize < sizeof(Record) || at + sizeof(Record) > used) break;
      Record record;
      std::memcpy(&record, block + at, sizeof record);
      onRecord(*result, record, block, used);
    }
    VxGlobalUnlock(handle);
  }
  // Runs even when the lock failed, so the caller must not use the handle again.
  VxGlobalFree(handle);
  return result;
}

}  // namespace

std::optional<PassageNotes> TakePassageNotes(VxHandle handle) {
  return TakeRecords<VxNoteRecord, PassageNotes>(
      handle,
      [](PassageNotes& notes, const VxResultHeader& header) {
        notes.cut = (header.flags & VX_RESULT_CUT) != 0;
        notes.stopped = (header.flags & VX_RESULT_STOPPED) != 0;
        notes.more = (header.flags & VX_RESULT_MORE) != 0;
      },
      [](PassageNotes& notes, const VxNoteRecord& record, const char* block, std::uint32_t used) {
        // A code that fills its field has no closing zero byte, so strnlen stops at the field's
        // size. The values must stay in the order of PassageNote's members.
        notes.notes.push_back({std::string(record.code, strnlen(record.code, sizeof record.code)),
                               TextInBlock(block, used, record.referenceOffset), record.firstVerse,
                               record.lastVerse, TextInBlock(block, used, record.textOffset),
                               record.noteLength, record.matchOffset, record.madeTime,
                               record.changedTime});
      });
}

std::optional<PassageNotes> NotesOfPassage(std::string_view passage, std::string_view code,
                                           std::uint32_t textBytes) {
  const std::string passageText(passage);
  const std::string codeText(code);
  std::optional<PassageNotes> found =
      TakePassageNotes(VxNotesOfPassage(passageText.c_str(), codeText.c_str(), textBytes));
  if (found) PutInPassageOrder(found->notes);
  return found;
}

std::optional<ChapterMarks> MarksOfChapterBySet(std::uint16_t book, std::uint16_t chapter,
                                                std::string_view code) {
  const std::string codeText(code);
  return TakeRecords<VxSetVerseMark, ChapterMarks>(
      VxMarksOfChapterBySet(book, chapter, codeText.c_str()),
      [](ChapterMarks& marks, const VxResultHeader& header) {
        marks.chapterNote = (header.flags & VX_RESULT_CHAPTER_NOTE) != 0;
        marks.bookNote = (header.flags & VX_RESULT_BOOK_NOTE) != 0;
      },
      [](ChapterMarks& marks, const VxSetVerseMark& mark, const char*, std::uint32_t) {
        marks.marks.push_back({std::string(mark.code, strnlen(mark.code, sizeof mark.code)),
                               mark.file, mark.verse, mark.notes});
      });
}

std::optional<PassageNotes> NotesOfPassages(const std::vector<std::string>& passages,
                                            std::string_view code, std::uint32_t textBytes) {
  PassageNotes all;
  std::set<std::pair<std::string, std::string>> taken;
  for (const std::string& passage : passages) {
    // A note across passages is in the answer of every passage it reaches and is taken from the
    // first, where it stands in Bible order when the passages are.
    std::optional<PassageNotes> found = NotesOfPassage(passage, code, textBytes);
    if (!found) return std::nullopt;
    all.cut = all.cut || found->cut;
    for (PassageNote& note : found->notes) {
      // insert reports false for a pair already taken: Genesis 1:1-5, found through both Genesis
      // 1:2 and Genesis 1:4, is kept once.
      if (taken.insert({note.code, note.ref}).second) all.notes.push_back(std::move(note));
    }
  }
  // The answers are sorted only within themselves, so passages given out of Bible order need this
  // second sort.
  PutInPassageOrder(all.notes);
  return all;
}

std::optional<PassageNotes> NotesOfSets(std::string_view code, std::uint32_t textBytes) {
  constexpr std::uint16_t kBooks = 66;
  std::vector<std::string> books;
  // A note that runs from one book into the next comes back for both, and NotesOfPassages keeps
  // one.
  for (std::uint16_t book = 1; book <= kBooks; ++book) books.push_back(BookName(book, kFullWidth));
  return NotesOfPassages(books, code, textBytes);
}

}  // namespace vellix::cli
