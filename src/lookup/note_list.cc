// Listing the notes that apply to a verse.
#include "lookup/note_list.h"

#include <array>
#include <string_view>

#include "common/low_byte.h"
#include "lookup/note_file_walk.h"
#include "lookup/result_text_block.h"
#include "notefile/range_entry_mend.h"
#include "notefile/range_table.h"
#include "reftext/note_key.h"
#include "reftext/reference_width.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// A book of one chapter, read from the whole 16-bit book field: a field above 255 names none,
// although its low byte names the verse that is asked about.
bool IsOneChapterBookField(std::uint16_t bookField) {
  // The first test keeps a wide field from passing as its low byte: 287 has the low byte 31, a
  // book of one chapter, but 287 is not 31, so the answer is false.
  return bookField == LowByte(bookField) &&
         TheVersification().ChaptersInBook(LowByte(bookField)) == 1;
}

std::string_view AtMostListWidth(std::string_view text) {
  return text.substr(0, kReferenceTextWidth);
}

// Code "q" and text "Genesis 1:1" append "q:Genesis 1:1*".
void AppendEntry(std::string& list, std::string_view code, std::string_view text) {
  list.append(code);
  list += ':';
  list.append(AtMostListWidth(text));
  list += '*';
}

// Every entry of table under verse, in the order they were added.
void AppendRangeEntries(std::string& list, NoteFile& file, VerseIndex verse, int table) {
  // One char more than the width, for the closing zero that text.data() is read up to.
  std::array<char, kReferenceTextWidth + 1> text{};
  RangeEntryCursor entries(file, table, verse);
  while (entries.Next(text) == 1) AppendEntry(list, file.Code().View(), text.data());
}

}  // namespace

std::string NoteListText(const NoteQuery& query) {
  std::string list;
  if (query.verse == kNoVerse) return list;
  const Versification& v = TheVersification();
  // The verse, chapter and book texts are the same for every file, so they are made once before
  // the walk.
  const InlineString verseText = v.ReferenceTextForWidth(query.verse, kReferenceTextWidth);
  const InlineString chapterReference =
      v.ReferenceTextForWidth(query.chapterStart, kReferenceTextWidth);
  // Cuts "Genesis 1:1" to "Genesis 1"; a text without a colon stays whole. The result is a view
  // into chapterReference, which therefore has to outlive the walk.
  const std::string_view chapterText =
      chapterReference.View().substr(0, chapterReference.View().find(':'));
  const std::string_view bookText =
      TheBookTable().BookNameForWidth(query.book, kReferenceTextWidth);
  const bool listsChapterNotes = !IsOneChapterBookField(query.bookField);

  ForEachNoteFile([&](NoteFile& file) {
    const std::string_view code = file.Code().View();
    if (file.NoteExists(query.VerseKey())) AppendEntry(list, code, verseText);
    AppendRangeEntries(list, file, query.verse, RANGE_TABLE);
    // These come as keys, so their text is made here, and AppendEntry cuts it to the list width.
    for (const NoteKey key : UnmendedKeysCovering(file, query.verse)) {
      AppendEntry(list, code, NoteKeyToText(key));
    }
    // Looked up under the chapter's start, whichever verse was asked about.
    AppendRangeEntries(list, file, query.chapterStart, WHOLE_CHAPTER_TABLE);
    if (listsChapterNotes && file.NoteExists(query.ChapterKey())) {
      AppendEntry(list, code, chapterText);
    }
    if (file.NoteExists(query.BookKey())) AppendEntry(list, code, bookText);
    // True would end the walk at this file; false lets the remaining files add their entries.
    return false;
  });
  return list;
}

VxHandle GetNoteList(const NoteQueryRecord* ref) {
  return TextInResultBlock(NoteListText(ReadNoteQuery(ref)), kNoteListBlockSize,
                           UnlockableBlock::kFree);
}

}  // namespace vellix
