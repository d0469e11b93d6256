// The notes of a passage and the marks of a chapter.
#include "lookup/passage_lookup.h"

#include <algorithm>

#include "common/low_byte.h"
#include "lookup/note_file_walk.h"
#include "notefile/failure_report.h"
#include "notefile/passage_notes.h"
#include "notes/note_request.h"
#include "reftext/reference.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

constexpr std::string_view kNotesOfPassage = "VxNotesOfPassage";
constexpr std::string_view kMarksOfChapter = "VxMarksOfChapter";

}  // namespace

Status CollectNotesOverlapping(VerseIndex first, VerseIndex last, std::string_view code,
                               std::uint32_t textBytes, FoundNotes& out) {
  // One file's notes, or their keys alone when no text is asked; the room serves every file.
  std::vector<StoredNote> notes;
  std::vector<NoteKey> keys;
  Status failure = Status::Ok();
  ForEachNoteFileOfCode(code, [&](NoteFile& file) {
    if (textBytes == 0) {
      keys.clear();
      failure = AppendNoteKeysOverlapping(file, first, last, keys);
      out.AppendKeys(keys);
    } else {
      notes.clear();
      failure = AppendNotesOverlapping(file, first, last, textBytes, notes);
      for (StoredNote& note : notes) out.Append(std::move(note));
    }
    if (failure.ok() && !out.ReadDates(file)) failure = Status::Error(StatusCode::kFileFailed, "");
    out.EndFile(file.Code());
    return !failure.ok();
  });
  return failure;
}

bool ReadPassage(std::string_view passage, VerseIndex& first, VerseIndex& last) {
  const Reference reference(passage.substr(0, kMaxRequestLength + 1));
  if (passage.size() > kMaxRequestLength || !reference.Range().IsValid()) {
    ReportFailure(StatusCode::kRefused,
                  "The passage " + QuotedForMessage(passage.substr(0, kMaxRequestLength)) +
                      " names no verses.",
                  kErrorCaption);
    return false;
  }
  first = reference.Range().start.Value();
  last = reference.Range().end.Value();
  return true;
}

VxHandle NotesOfPassage(std::string_view passage, std::string_view code, std::uint32_t textBytes) {
  VerseIndex first = kNoVerse;
  VerseIndex last = kNoVerse;
  if (!ReadPassage(passage, first, last)) return 0;
  textBytes = std::min<std::uint32_t>(textBytes, kMaxNoteLength);
  FoundNotes notes(textBytes != 0);
  if (!CollectNotesOverlapping(first, last, code, textBytes, notes).ok()) return 0;
  return NoteRecordBlock(notes, 0, kNotesOfPassage);
}

VxHandle MarksOfChapter(std::uint16_t bookField, std::uint16_t chapterField,
                        std::string_view code) {
  const Versification& v = TheVersification();
  const BookNumber book = LowByte(bookField);
  const ChapterNumber chapter = LowByte(chapterField);
  const VerseIndex first = v.VerseIndexOf(book, chapter, 1);
  if (first == kNoVerse) return 0;
  const VerseIndex last = v.LastVerseOfChapter(book, chapter);
  FoundNotes found(false, false);
  if (!CollectNotesOverlapping(first, last, code, 0, found).ok()) return 0;

  // Each note adds one to the verses it covers: +1 where it begins, -1 after where it ends.
  const std::size_t verses = static_cast<std::size_t>(last - first) + 1;
  std::vector<int> change(verses + 1, 0);
  std::uint32_t flags = 0;
  const NoteKey chapterKey = NoteKeyOf(first, last);
  const NoteKey bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  for (const NoteKey key : found.Keys()) {
    if (key == chapterKey) flags |= VX_RESULT_CHAPTER_NOTE;
    if (key == bookKey) flags |= VX_RESULT_BOOK_NOTE;
    const auto noteFirst = static_cast<VerseIndex>(key & 0xFFFF);
    const auto noteLast = static_cast<VerseIndex>(key >> 16);
    // Every key found overlaps the chapter; one that did not would count outside the array.
    if (noteFirst > last || noteLast < first) continue;
    change[std::max(noteFirst, first) - first] += 1;
    change[std::min(noteLast, last) - first + 1] -= 1;
  }
  std::vector<VxVerseMark> marks(verses);
  int covering = 0;
  for (std::size_t i = 0; i < verses; ++i) {
    covering += change[i];
    marks[i].verse = static_cast<std::uint16_t>(i + 1);
    marks[i].notes = static_cast<std::uint16_t>(std::min(covering, 0xFFFF));
  }
  return VerseMarkBlock(marks, flags, kMarksOfChapter);
}

}  // namespace vellix
