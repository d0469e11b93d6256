// Reading the result blocks of the passage calls as a host reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {

// One VxNoteRecord with the texts it points to.
struct NoteOfBlock {
  std::string code;
  uint16_t first = 0, last = 0;
  std::string reference;
  std::string text;  // "<none>" when the record carries no text
  uint32_t noteLength = 0;
  int32_t matchOffset = -1;
  // "ABC:Genesis 1:3-5", how the tables below name a record.
  std::string Named() const { return code + ":" + reference; }
};

struct PassageBlock {
  bool ok = false;  // a block came back
  VxResultHeader header{};
  std::vector<NoteOfBlock> notes;
  std::vector<VxVerseMark> marks;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const NoteOfBlock& note : notes) names.push_back(note.Named());
    return names;
  }
};

// Reads and frees a result block; checks that every offset lies inside the block and that every
// text ends in a zero before bytesUsed.
inline PassageBlock TakePassageBlock(VxHandle handle) {
  PassageBlock result;
  if (handle == 0) return result;
  result.ok = true;
  const uint32_t size = VxGlobalSize(handle);
  const char* block = static_cast<const char*>(VxGlobalLock(handle));
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return result;
  std::memcpy(&result.header, block, sizeof result.header);
  const VxResultHeader& h = result.header;
  EXPECT_LE(h.bytesUsed, size);
  const auto textAt = [&](uint32_t offset) {
    EXPECT_GE(offset, sizeof(VxResultHeader) + h.count * h.recordSize);
    EXPECT_LT(offset, h.bytesUsed);
    if (offset >= h.bytesUsed) return std::string("<outside>");
    const void* zero = std::memchr(block + offset, '\0', h.bytesUsed - offset);
    EXPECT_NE(zero, nullptr);
    return zero == nullptr ? std::string("<unterminated>") : std::string(block + offset);
  };
  for (uint32_t i = 0; i < h.count; ++i) {
    const char* at = block + sizeof(VxResultHeader) + i * h.recordSize;
    if (h.recordSize == sizeof(VxVerseMark)) {
      VxVerseMark mark;
      std::memcpy(&mark, at, sizeof mark);
      result.marks.push_back(mark);
      continue;
    }
    EXPECT_EQ(h.recordSize, sizeof(VxNoteRecord));
    VxNoteRecord record;
    std::memcpy(&record, at, sizeof record);
    NoteOfBlock note;
    note.code.assign(record.code, strnlen(record.code, sizeof record.code));
    note.first = record.firstVerse;
    note.last = record.lastVerse;
    note.reference = textAt(record.referenceOffset);
    note.text = record.textOffset == 0 ? "<none>" : textAt(record.textOffset);
    if (record.textOffset != 0) {
      EXPECT_EQ(note.text.size(), record.textLength);
    }
    note.noteLength = record.noteLength;
    note.matchOffset = record.matchOffset;
    result.notes.push_back(note);
  }
  VxGlobalUnlock(handle);
  EXPECT_EQ(VxGlobalFree(handle), 0);
  return result;
}

inline PassageBlock NotesOf(const char* passage, const char* code = nullptr,
                            uint32_t textBytes = 0) {
  return TakePassageBlock(VxNotesOfPassage(passage, code, textBytes));
}

inline PassageBlock MarksOf(uint16_t book, uint16_t chapter, const char* code = nullptr) {
  return TakePassageBlock(VxMarksOfChapter(book, chapter, code));
}

}  // namespace vellix
