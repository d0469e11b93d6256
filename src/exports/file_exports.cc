// Exported entry points of the note-set configuration and registry: reading the configuration,
// opening and closing the note files, creating one.
#include "exports/argument_widths.h"
#include "exports/memory_guard.h"
#include "notes/init_database.h"
#include "notes/note_file_list.h"
#include "notes/summary_records.h"
#include "vellixdb/vellixdb.h"

using namespace vellix;

extern "C" {

// A NULL configPath reads as the empty text; host goes on to InitDatabase but does not own the
// memory box.
VX_EXPORT uint16_t INITDATABASE(const char *configPath, VxWindow host) {
  // The guard's result type is deduced from the failure value: a plain 0 would make it int.
  return GuardMemory("Memory Allocation Error in InitDatabase", 0, uint16_t{0},
                     [&] { return InitDatabase(CallerText(configPath), host); });
}

// Here host also owns the memory box.
VX_EXPORT uint16_t OPENFILES(VxWindow host) {
  return GuardMemory("Memory Allocation Error in OpenFiles", host, uint16_t{0},
                     [&] { return TheNoteFileList().OpenFiles(host); });
}

VX_EXPORT uint16_t CLOSEFILES(uint16_t /*unused*/) {
  return GuardMemory("Memory Allocation Error in CloseFiles", 0, uint16_t{0},
                     [&] { return TheNoteFileList().CloseFiles(); });
}

// Running out of memory gives IDOK here, not 0.
VX_EXPORT uint16_t CLOSE_FILE(void *file) {
  return GuardMemory("Memory Allocation Error in Close_File", 0, uint16_t{IDOK},
                     [&] { return TheNoteFileList().CloseFile(file); });
}

// fileName goes on unchanged, without CallerText, so a NULL reaches CreatNoteFile as NULL.
VX_EXPORT uint16_t CREATNOTEFILE(char *fileName) {
  return GuardMemory("Memory Allocation Error in OpenFiles", 0, uint16_t{0},
                     [&] { return CreatNoteFile(fileName); });
}

}  // extern "C"
