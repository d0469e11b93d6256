// Whether a verse, chapter or book carries a note.
#include "lookup/note_presence.h"

#include <span>

#include "lookup/note_file_walk.h"
#include "lookup/note_query.h"
#include "notefile/range_entry_mend.h"
#include "notefile/range_table.h"

namespace vellix {
namespace {

// Whether any open file holds a note under exactly this key.
std::uint16_t AnyFileHolds(NoteKey key) {
  return ForEachNoteFile([key](NoteFile& file) { return file.NoteExists(key); }) ? 1 : 0;
}

}  // namespace

std::uint16_t IsThereANote(const NoteQueryRecord* ref, std::uint16_t flag) {
  const NoteQuery query = ReadNoteQuery(ref);
  if (ref == nullptr) return 0;
  if (query.chapterField == 0) {
    if (query.bookStart == kNoVerse) return 0;
    return AnyFileHolds(query.BookKey());
  }
  if (query.verseField == 0) {
    if (query.chapterStart == kNoVerse) return 0;
    return AnyFileHolds(query.ChapterKey());
  }
  if (query.verse == kNoVerse) return 0;
  // The covering note's text is not needed: an empty buffer receives nothing.
  const std::span<char> noText;
  const bool found = ForEachNoteFile([&](NoteFile& file) {
    return file.NoteExists(query.VerseKey()) ||
           RangeEntryCursor(file, RANGE_TABLE, query.verse).Next(noText) == 1 ||
           !UnmendedKeysCovering(file, query.verse).empty() ||
           RangeEntryCursor(file, WHOLE_CHAPTER_TABLE, query.chapterStart).Next(noText) == 1 ||
           (flag != 0 && (file.NoteExists(query.ChapterKey()) || file.NoteExists(query.BookKey())));
  });
  return found ? 1 : 0;
}

}  // namespace vellix
