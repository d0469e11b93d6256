// The notes of a passage and the marks of a chapter.
#include "lookup/passage_lookup.h"

#include <algorithm>
#include <optional>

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
constexpr std::string_view kMarksOfChapterBySet = "VxMarksOfChapterBySet";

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
    if (failure.ok() && !out.ReadDates(file, first, last)) {
      failure = Status::Error(StatusCode::kFileFailed, "");
    }
    out.EndFile(file.Code());
    return !failure.ok();
  });
  return failure;
}

bool ReadPassage(std::string_view passage, VerseIndex& first, VerseIndex& last) {
  // One character past the limit is enough to parse, since a longer passage is refused below
  // whatever the parser made of it.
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

namespace {

// A chapter as the marks count it: its verses and the keys of its own note and its book's.
struct MarkedChapter {
  VerseIndex first = kNoVerse, last = kNoVerse;
  NoteKey chapterKey = 0, bookKey = 0;
  std::size_t Verses() const { return static_cast<std::size_t>(last - first) + 1; }
};

// The chapter the low bytes of the fields name; nullopt when they name none.
std::optional<MarkedChapter> ChapterOf(std::uint16_t bookField, std::uint16_t chapterField) {
  const Versification& v = TheVersification();
  const BookNumber book = LowByte(bookField);
  const ChapterNumber chapter = LowByte(chapterField);
  MarkedChapter marked;
  marked.first = v.VerseIndexOf(book, chapter, 1);
  if (marked.first == kNoVerse) return std::nullopt;
  marked.last = v.LastVerseOfChapter(book, chapter);
  marked.chapterKey = NoteKeyOf(marked.first, marked.last);
  marked.bookKey = NoteKeyOf(v.VerseIndexOf(book, 1, 1), v.LastVerseOfBook(book));
  return marked;
}

// How many of the notes of keys cover each verse of the chapter, one count per verse; the flags
// of a note on exactly the chapter or its book are added to flags.
std::vector<std::uint16_t> NotesCoveringEachVerse(const MarkedChapter& chapter,
                                                  const std::vector<NoteKey>& keys,
                                                  std::uint32_t& flags) {
  // Each note adds one to the verses it covers: +1 where it begins, -1 after where it ends.
  const std::size_t verses = chapter.Verses();
  std::vector<int> change(verses + 1, 0);
  for (const NoteKey key : keys) {
    if (key == chapter.chapterKey) flags |= VX_RESULT_CHAPTER_NOTE;
    if (key == chapter.bookKey) flags |= VX_RESULT_BOOK_NOTE;
    const VerseIndex noteFirst = key.First();
    const VerseIndex noteLast = key.Last();
    // Every key found overlaps the chapter; one that did not would count outside the array.
    if (noteFirst > chapter.last || noteLast < chapter.first) continue;
    change[std::max(noteFirst, chapter.first) - chapter.first] += 1;
    change[std::min(noteLast, chapter.last) - chapter.first + 1] -= 1;
  }
  std::vector<std::uint16_t> counts(verses);
  int covering = 0;
  for (std::size_t i = 0; i < verses; ++i) {
    covering += change[i];
    counts[i] = static_cast<std::uint16_t>(std::min(covering, 0xFFFF));
  }
  return counts;
}

}  // namespace

VxHandle MarksOfChapter(std::uint16_t bookField, std::uint16_t chapterField,
                        std::string_view code) {
  const std::optional<MarkedChapter> chapter = ChapterOf(bookField, chapterField);
  if (!chapter) return 0;
  FoundNotes found(false, false);
  if (!CollectNotesOverlapping(chapter->first, chapter->last, code, 0, found).ok()) return 0;
  std::uint32_t flags = 0;
  const std::vector<std::uint16_t> counts = NotesCoveringEachVerse(*chapter, found.Keys(), flags);
  std::vector<VxVerseMark> marks(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    marks[i].verse = static_cast<std::uint16_t>(i + 1);
    marks[i].notes = counts[i];
  }
  return FixedRecordBlock(marks, flags, kMarksOfChapter);
}

VxHandle MarksOfChapterBySet(std::uint16_t bookField, std::uint16_t chapterField,
                             std::string_view code) {
  const std::optional<MarkedChapter> chapter = ChapterOf(bookField, chapterField);
  if (!chapter) return 0;
  std::vector<NoteKey> keys;
  std::vector<VxSetVerseMark> marks;
  std::uint32_t flags = 0;
  Status failure = Status::Ok();
  ForEachNoteFileOfCode(code, [&](NoteFile& file, std::uint32_t place) {
    keys.clear();
    failure = AppendNoteKeysOverlapping(file, chapter->first, chapter->last, keys);
    if (!failure.ok()) return true;
    const std::vector<std::uint16_t> counts = NotesCoveringEachVerse(*chapter, keys, flags);
    VxSetVerseMark mark{};
    const std::string_view fileCode = file.Code().View();
    fileCode.copy(mark.code, std::min(fileCode.size(), sizeof mark.code - 1));
    mark.file = place;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == 0) continue;
      mark.verse = static_cast<std::uint16_t>(i + 1);
      mark.notes = counts[i];
      marks.push_back(mark);
    }
    return false;
  });
  if (!failure.ok()) return 0;
  return FixedRecordBlock(marks, flags, kMarksOfChapterBySet);
}

}  // namespace vellix
