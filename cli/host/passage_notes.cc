#include "host/passage_notes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "passages/library_text.h"

namespace vellix::cli {
namespace {

// The zero-terminated text at offset, within the used part of the block; empty when outside it.
std::string TextAt(const char* block, std::uint32_t used, std::uint32_t offset) {
  if (offset == 0 || offset >= used) return {};
  return std::string(block + offset, strnlen(block + offset, used - offset));
}

}  // namespace

std::optional<PassageNotes> TakePassageNotes(VxHandle handle) {
  if (handle == 0) return std::nullopt;
  std::optional<PassageNotes> result;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  if (block != nullptr) {
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    result.emplace();
    result->cut = (header.flags & VX_RESULT_CUT) != 0;
    result->stopped = (header.flags & VX_RESULT_STOPPED) != 0;
    result->more = (header.flags & VX_RESULT_MORE) != 0;
    for (std::uint32_t i = 0; i < header.count; ++i) {
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      if (header.recordSize < sizeof(VxNoteRecord) || at + sizeof(VxNoteRecord) > used) break;
      VxNoteRecord record;
      std::memcpy(&record, block + at, sizeof record);
      result->notes.push_back({std::string(record.code, strnlen(record.code, sizeof record.code)),
                               TextAt(block, used, record.referenceOffset), record.firstVerse,
                               record.lastVerse, TextAt(block, used, record.textOffset),
                               record.noteLength, record.matchOffset});
    }
    VxGlobalUnlock(handle);
  }
  VxGlobalFree(handle);
  return result;
}

std::optional<PassageNotes> NotesOfPassage(std::string_view passage, std::string_view code,
                                           std::uint32_t textBytes) {
  const std::string passageText(passage);
  const std::string codeText(code);
  return TakePassageNotes(VxNotesOfPassage(passageText.c_str(), codeText.c_str(), textBytes));
}

std::optional<ChapterMarks> MarksOfChapterBySet(std::uint16_t book, std::uint16_t chapter,
                                                std::string_view code) {
  const std::string codeText(code);
  const VxHandle handle = VxMarksOfChapterBySet(book, chapter, codeText.c_str());
  if (handle == 0) return std::nullopt;
  std::optional<ChapterMarks> result;
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  if (block != nullptr) {
    VxResultHeader header;
    std::memcpy(&header, block, sizeof header);
    const std::uint32_t used = std::min(header.bytesUsed, VxGlobalSize(handle));
    result.emplace();
    result->chapterNote = (header.flags & VX_RESULT_CHAPTER_NOTE) != 0;
    result->bookNote = (header.flags & VX_RESULT_BOOK_NOTE) != 0;
    for (std::uint32_t i = 0; i < header.count; ++i) {
      const std::size_t at = sizeof header + std::size_t{i} * header.recordSize;
      if (header.recordSize < sizeof(VxSetVerseMark) || at + sizeof(VxSetVerseMark) > used) break;
      VxSetVerseMark mark;
      std::memcpy(&mark, block + at, sizeof mark);
      result->marks.push_back({std::string(mark.code, strnlen(mark.code, sizeof mark.code)),
                               mark.file, mark.verse, mark.notes});
    }
    VxGlobalUnlock(handle);
  }
  VxGlobalFree(handle);
  return result;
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
      if (taken.insert({note.code, note.ref}).second) all.notes.push_back(std::move(note));
    }
  }
  return all;
}

std::optional<PassageNotes> NotesOfSets(std::string_view code, std::uint32_t textBytes) {
  constexpr std::uint16_t kBooks = 66;
  std::vector<std::string> books;
  for (std::uint16_t book = 1; book <= kBooks; ++book) books.push_back(BookName(book, kFullWidth));
  return NotesOfPassages(books, code, textBytes);
}

}  // namespace vellix::cli
