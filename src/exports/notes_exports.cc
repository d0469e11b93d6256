// Exported entry points of the notes: the note-set configuration and the registry of open files,
// the note and summary records, the lookups and the text search.
//
// Each runs its body inside GuardMemory, so running out of memory anywhere below shows one box,
// "Memory Allocation Error in <call>" (caption "Error"), and gives the call's failure result. Every
// other failure has been reported below, where the calls name it, in the order it happened.
#include "exports/call_guard.h"
#include "lookup/note_list.h"
#include "lookup/note_presence.h"
#include "lookup/text_search.h"
#include "lookup/user_note_sets.h"
#include "notes/init_database.h"
#include "notes/note_batch.h"
#include "notes/note_file_list.h"
#include "notes/note_records.h"
#include "notes/summary_records.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

// The configuration and the registry.

VX_EXPORT uint16_t INITDATABASE(const char *configPath, VxWindow host) {
  return GuardMemory("Memory Allocation Error in InitDatabase", 0, uint16_t{0},
                     [&] { return InitDatabase(CallerText(configPath), host); });
}

VX_EXPORT uint16_t OPENFILES(VxWindow host) {
  return GuardMemory("Memory Allocation Error in OpenFiles", host, uint16_t{0},
                     [&] { return TheNoteFileList().OpenFiles(host); });
}

VX_EXPORT uint16_t CLOSEFILES(uint16_t /*unused*/) {
  return GuardMemory("Memory Allocation Error in CloseFiles", 0, uint16_t{0},
                     [&] { return TheNoteFileList().CloseFiles(); });
}

VX_EXPORT uint16_t CLOSE_FILE(void *file) {
  return GuardMemory("Memory Allocation Error in Close_File", 0, uint16_t{IDOK},
                     [&] { return TheNoteFileList().CloseFile(file); });
}

// Note records by request.

VX_EXPORT VxHandle GETNOTE(const char *request, uint16_t *zeroOut, uint16_t *flagOut) {
  return GuardMemory("Memory Allocation Error in GetNote", 0, VxHandle{0},
                     [&] { return GetNote(CallerText(request), zeroOut, flagOut); });
}

VX_EXPORT uint16_t SAVENOTE(const char *request, const char *text) {
  return GuardMemory("Memory Allocation Error in SaveNote", 0, uint16_t{0},
                     [&] { return SaveNote(CallerText(request), CallerText(text)); });
}

VX_EXPORT uint16_t DELETENOTE(const char *request) {
  return GuardMemory("Memory Allocation Error in DeleteNote", 0, uint16_t{0},
                     [&] { return DeleteNote(CallerText(request)); });
}

// NULL as expected is the note that was not there, not the empty text.
static ExpectedNote ExpectedOf(const char *expected) {
  return expected == nullptr ? ExpectedNote() : ExpectedNote(std::string_view(expected));
}

VX_EXPORT uint16_t VxSaveNoteIf(const char *request, const char *expected, const char *text) {
  return GuardMemory("Memory Allocation Error in VxSaveNoteIf", 0, uint16_t{VX_CHANGE_FAILED}, [&] {
    return static_cast<uint16_t>(
        SaveNoteIf(CallerText(request), ExpectedOf(expected), CallerText(text)));
  });
}

VX_EXPORT uint32_t VxSaveNotes(const VxNoteToSave *notes, uint32_t count) {
  return GuardMemory("Memory Allocation Error in VxSaveNotes", 0, uint32_t{0},
                     [&] { return SaveNotes(notes, count); });
}

VX_EXPORT uint32_t VxSaveDatedNotes(const VxDatedNoteToSave *notes, uint32_t count) {
  return GuardMemory("Memory Allocation Error in VxSaveDatedNotes", 0, uint32_t{0},
                     [&] { return SaveDatedNotes(notes, count); });
}

VX_EXPORT uint16_t VxDeleteNoteIf(const char *request, const char *expected) {
  return GuardMemory(
      "Memory Allocation Error in VxDeleteNoteIf", 0, uint16_t{VX_CHANGE_FAILED}, [&] {
        return static_cast<uint16_t>(DeleteNoteIf(CallerText(request), ExpectedOf(expected)));
      });
}

// Note files by file name: creating one, its summary record. SAVESUMMARYINFO's box names
// OpenFiles, as CREATNOTEFILE's does.

VX_EXPORT uint16_t CREATNOTEFILE(char *fileName) {
  return GuardMemory("Memory Allocation Error in OpenFiles", 0, uint16_t{0},
                     [&] { return CreatNoteFile(fileName); });
}

VX_EXPORT void SAVESUMMARYINFO(const char *fileName, VxHandle text) {
  GuardMemory("Memory Allocation Error in OpenFiles", 0,
              [&] { SaveSummaryInfo(CallerText(fileName), text); });
}

VX_EXPORT VxHandle GETSUMMARY(const char *fileName) {
  return GuardMemory("Memory Allocation Error in GetSummary", 0, VxHandle{0},
                     [&] { return GetSummary(CallerText(fileName)); });
}

// Lookups through every open file, and the text search.

VX_EXPORT uint16_t ISTHEREANOTE(const NoteQueryRecord *ref, uint16_t flag) {
  return GuardMemory("Memory Allocation Error in IsThereANote", 0, uint16_t{0},
                     [&] { return IsThereANote(ref, flag); });
}

VX_EXPORT VxHandle GETNOTELIST(const NoteQueryRecord *ref) {
  return GuardMemory("Memory Allocation Error in GetNoteList", 0, VxHandle{0},
                     [&] { return GetNoteList(ref); });
}

VX_EXPORT VxHandle GETUSERNOTESETS(void) {
  return GuardMemory("Memory Allocation Error in GetUserNoteSets", 0, VxHandle{0},
                     [] { return GetUserNoteSets(); });
}

VX_EXPORT int16_t FINDTEXT(const char *search, char *noteRef, uint16_t mode, uint16_t matchCase) {
  return GuardMemory("Memory Allocation Error in FindText", 0, kSearchNoMatch,
                     [&] { return FindText(CallerText(search), noteRef, mode, matchCase); });
}

}  // extern "C"
