// The notes of a passage as the library's VxNotesOfPassage gives them: every note that overlaps the
// passage, each with its set code and its whole reference; NotesOfPassage and the calls after it
// put them in vellix's one order of notes (host/note_order.h).
#ifndef VELLIX_CLI_HOST_PASSAGE_NOTES_H
#define VELLIX_CLI_HOST_PASSAGE_NOTES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {

struct PassageNote {
  std::string code;
  std::string ref;  // the whole reference, such as Genesis 1:1-5
  std::uint16_t first = 0, last = 0;
  std::string text;          // the bytes of the text asked for; empty when none were
  std::uint32_t length = 0;  // the whole text's length when text was asked for
  std::int32_t match = -1;   // a search hit: the byte offset of its first match
  // When the note was made and last changed, seconds since 1970 UTC; 0 when its history does not
  // tell.
  std::int64_t made = 0, changed = 0;
};

struct PassageNotes {
  std::vector<PassageNote> notes;
  bool cut = false;      // the library left notes off to keep its block within its limit
  bool stopped = false;  // a search stopped through Should_I_Quit: the hits found until then
  bool more = false;     // a page of a search: the search goes on after it
};

// The notes of a result block of the passage calls, which is freed; nullopt for handle 0 (the
// library's failure, which it has shown).
std::optional<PassageNotes> TakePassageNotes(VxHandle handle);

// VxNotesOfPassage(passage, code, textBytes) in the order of PutInPassageOrder; an empty code asks
// every open set. nullopt when the library refused or failed (it has shown why in a message box).
std::optional<PassageNotes> NotesOfPassage(std::string_view passage, std::string_view code,
                                           std::uint32_t textBytes);

// The notes of the open sets with code (an empty code: every open set) that overlap any of the
// passages, asked one passage after the other, in the order of PutInPassageOrder, each (code,
// whole reference) once: of two sets that share a code, the note of the
// first in file order, as a request reaches it. cut is set when an answer reached the library's
// block limit. nullopt when the library refused or failed.
std::optional<PassageNotes> NotesOfPassages(const std::vector<std::string>& passages,
                                            std::string_view code, std::uint32_t textBytes);

// One verse of a chapter in one open set: how many of its notes cover the verse.
struct SetVerseMark {
  std::string code;
  std::uint32_t file = 0;  // the set's place among the open files
  std::uint16_t verse = 0, notes = 0;
};

struct ChapterMarks {
  std::vector<SetVerseMark> marks;  // set after set, each in verse order; covered verses only
  bool chapterNote = false;         // a note is on exactly the chapter
  bool bookNote = false;            // a note is on exactly its book
};

// VxMarksOfChapterBySet(book, chapter, code); an empty code asks every open set. nullopt when the
// library failed or book and chapter name no chapter.
std::optional<ChapterMarks> MarksOfChapterBySet(std::uint16_t book, std::uint16_t chapter,
                                                std::string_view code);

// NotesOfPassages of every book: every note of the sets in Bible order. Read a book at a time, so
// an answer reaches the library's block limit only when the notes of one book do.
std::optional<PassageNotes> NotesOfSets(std::string_view code, std::uint32_t textBytes);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_PASSAGE_NOTES_H
