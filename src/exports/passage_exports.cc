// Exported entry points of the passage calls: the notes of a passage, the marks of a chapter and
// the search of the notes, whole or page by page.
//
// Each runs its body inside GuardMemory, as the notes exports do: memory running out anywhere
// below shows "Memory Allocation Error in <call>" (caption "Error") and gives 0.
#include "exports/call_guard.h"
#include "lookup/passage_lookup.h"
#include "lookup/passage_search.h"
#include "lookup/word_search.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

VX_EXPORT VxHandle VxNotesOfPassage(const char *passage, const char *code, uint32_t textBytes) {
  return GuardMemory("Memory Allocation Error in VxNotesOfPassage", 0, VxHandle{0}, [&] {
    return NotesOfPassage(CallerText(passage), CallerText(code), textBytes);
  });
}

VX_EXPORT VxHandle VxMarksOfChapter(uint16_t book, uint16_t chapter, const char *code) {
  return GuardMemory("Memory Allocation Error in VxMarksOfChapter", 0, VxHandle{0},
                     [&] { return MarksOfChapter(book, chapter, CallerText(code)); });
}

VX_EXPORT VxHandle VxMarksOfChapterBySet(uint16_t book, uint16_t chapter, const char *code) {
  return GuardMemory("Memory Allocation Error in VxMarksOfChapterBySet", 0, VxHandle{0},
                     [&] { return MarksOfChapterBySet(book, chapter, CallerText(code)); });
}

VX_EXPORT VxHandle VxSearchNotes(const char *text, const char *passage, const char *code,
                                 uint16_t flags, uint32_t textBytes) {
  return GuardMemory("Memory Allocation Error in VxSearchNotes", 0, VxHandle{0}, [&] {
    return SearchNotes(CallerText(text), CallerText(passage), CallerText(code), flags, textBytes);
  });
}

VX_EXPORT VxHandle VxSearchNotesPage(const char *text, const char *passage, const char *code,
                                     uint16_t flags, uint32_t textBytes, uint32_t maxHits,
                                     VxSearchPosition *position) {
  return GuardMemory("Memory Allocation Error in VxSearchNotesPage", 0, VxHandle{0}, [&] {
    return SearchNotesPage(CallerText(text), CallerText(passage), CallerText(code), flags,
                           textBytes, maxHits, position);
  });
}

VX_EXPORT VxHandle VxSearchWords(const char *query, const char *passage, const char *code,
                                 uint16_t flags, uint32_t textBytes, uint32_t maxHits,
                                 VxWordPosition *position) {
  return GuardMemory("Memory Allocation Error in VxSearchWords", 0, VxHandle{0}, [&] {
    return SearchWords(CallerText(query), CallerText(passage), CallerText(code), flags, textBytes,
                       maxHits, position);
  });
}

}  // extern "C"
