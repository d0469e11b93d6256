/* Compiled as C89 and as C++ with every warning an error: the public header must build in both,
   and its records, its slot and the type of every export stay as the binary interface fixes them.
   A changed width or argument order fails to compile here. */
#include <stddef.h>
#include <vellixdb/vellixdb.h>

/* An array size of -1 is an error in C89 and in C++ alike, so a false condition stops the build
   and the compiler's message shows the name. The condition has to be a constant expression and
   each name has to be used once. */
#define VX_CHECK(name, condition) typedef char name[(condition) ? 1 : -1]

VX_CHECK(handleIs16Bit, sizeof(VxHandle) == 2);
VX_CHECK(windowIs16Bit, sizeof(VxWindow) == 2);
/* A host answers MSG_REGISTER_FILE with the address of its slot, so the result must be as wide as
   a pointer on every platform. */
VX_CHECK(resultHoldsAPointer, sizeof(VxResult) == sizeof(void *));
/* Three 16-bit fields without padding; the query record below has a fourth, which makes it 8
   bytes. */
VX_CHECK(verseRefRecordIsThreeFields, sizeof(VerseRefRecord) == 6);
VX_CHECK(noteQueryRecordIsFourFields, sizeof(NoteQueryRecord) == 8);
VX_CHECK(noteQueryBookAtOffset2, offsetof(NoteQueryRecord, book) == 2);
VX_CHECK(slotStateAtOffset2, offsetof(VxHostSlot, state) == 2);
/* The operand of sizeof is not evaluated, so the null pointer is not followed; it just names the
   field's type. */
VX_CHECK(slotStateIsOneByte, sizeof(((VxHostSlot *)0)->state) == 1);
VX_CHECK(findResultHoldsCodeAndReference, VX_FIND_RESULT_SIZE == 3 + 1 + VX_REF_TEXT_MAX + 1);
/* The result blocks: fixed records without padding a C89 compiler could place otherwise. */
VX_CHECK(resultHeaderIsFourWords, sizeof(VxResultHeader) == 16);
VX_CHECK(noteRecordIsFixed, sizeof(VxNoteRecord) == 48);
/* The record's size depends on the platform: 32 bytes with 8-byte pointers, 24 with 4-byte ones.
   The 16 bytes after the two texts are the same on both. */
VX_CHECK(datedNoteIsFixed, sizeof(VxDatedNoteToSave) == 2 * sizeof(void *) + 16);
VX_CHECK(datedNoteMadeAfterTexts, offsetof(VxDatedNoteToSave, madeTime) == 2 * sizeof(void *));
/* Four bytes after matchOffset at 28, so the two fields meet without a gap. */
VX_CHECK(noteRecordDatesAfterMatch, offsetof(VxNoteRecord, madeTime) == 32);
VX_CHECK(noteVersionIsFixed, sizeof(VxNoteVersion) == 32);
VX_CHECK(deletedNoteIsFixed, sizeof(VxDeletedNote) == 40);
/* From offset 16 there are 24 bytes left of the 40, so this field cannot be a whole VxNoteVersion,
   which takes 32. */
VX_CHECK(deletedNoteVersionAfterReference, offsetof(VxDeletedNote, version) == 16);
VX_CHECK(noteRecordVersesAfterCode, offsetof(VxNoteRecord, firstVerse) == VX_CODE_FIELD_SIZE);
VX_CHECK(noteRecordMatchLast, offsetof(VxNoteRecord, matchOffset) == 28);
VX_CHECK(verseMarkIsTwoFields, sizeof(VxVerseMark) == 4);
/* Separate bits, so one record can carry several: a note cut short that belongs to a chapter has 1
   + 2 = 3. The values 8 and 16 are checked in HeaderCheckAll. */
VX_CHECK(resultFlagsAreBits,
         VX_RESULT_CUT == 1 && VX_RESULT_CHAPTER_NOTE == 2 && VX_RESULT_BOOK_NOTE == 4);
/* This is 2 to the power of 24. The L matters in C89, where an int may have just 16 bits. */
VX_CHECK(resultBlockLimit, VX_RESULT_BLOCK_MAX == 16777216L);
/* Version 1.2.3 gives 1002003. Numbers compare in the order of the versions as long as the minor
   and patch parts stay below 1000. */
VX_CHECK(versionNumberOfItsParts,
         VX_VERSION_NUMBER ==
             VX_VERSION_MAJOR * 1000000L + VX_VERSION_MINOR * 1000L + VX_VERSION_PATCH);

/* Every export, each through a pointer of the type the interface fixes. */
static uint16_t (*const numOfChapters)(uint16_t) = NUMOFCHAPTERS;
static uint16_t (*const numOfVerses)(uint16_t, uint16_t) = NUMOFVERSES;
static void (*const getBook)(char *, uint16_t, uint16_t) = GET_BOOK;
static void (*const getRangeAbbrev)(char *, uint16_t, const char *) = GET_RANGE_ABBREV;
static const char *(*const getRefText)(const VerseRefRecord *) = GETREFTEXT;
static uint16_t (*const bookNum)(const char *) = BOOKNUM;
static uint16_t (*const getRangeValues)(const char *, uint16_t *, uint16_t *, uint16_t *,
                                        uint16_t *, uint16_t *) = GET_RANGE_VALUES;
static uint16_t (*const initDatabase)(const char *, VxWindow) = INITDATABASE;
static uint16_t (*const openFiles)(VxWindow) = OPENFILES;
static uint16_t (*const closeFiles)(uint16_t) = CLOSEFILES;
static uint16_t (*const closeFile)(void *) = CLOSE_FILE;
/* The name is not const, because the call upper-cases it in the caller's buffer. */
static uint16_t (*const creatNoteFile)(char *) = CREATNOTEFILE;
static VxHandle (*const getNote)(const char *, uint16_t *, uint16_t *) = GETNOTE;
static uint16_t (*const saveNote)(const char *, const char *) = SAVENOTE;
static uint16_t (*const deleteNote)(const char *) = DELETENOTE;
/* Nothing is returned, so a caller learns of a refused name from the message box alone. */
static void (*const saveSummaryInfo)(const char *, VxHandle) = SAVESUMMARYINFO;
static VxHandle (*const getSummary)(const char *) = GETSUMMARY;
static uint16_t (*const isThereANote)(const NoteQueryRecord *, uint16_t) = ISTHEREANOTE;
static VxHandle (*const getNoteList)(const NoteQueryRecord *) = GETNOTELIST;
/* The void matters in C89, where empty parentheses would leave the arguments unchecked. */
static VxHandle (*const getUserNoteSets)(void) = GETUSERNOTESETS;
/* Signed, since the results include -1 for VX_FIND_NONE and -2 for VX_FIND_STOPPED. */
static int16_t (*const findText)(const char *, char *, uint16_t, uint16_t) = FINDTEXT;
static int16_t (*const wep)(int16_t) = WEP;
static VxWindow (*const createWindow)(VxWindowProc, void *) = VxCreateWindow;
static void (*const destroyWindow)(VxWindow) = VxDestroyWindow;
/* The last argument is as wide as a pointer, as the file messages carry the address of a file or
   of a slot in it. */
static VxResult (*const sendMessage)(VxWindow, uint16_t, uint16_t, intptr_t) = VxSendMessage;
static VxHandle (*const globalAlloc)(uint16_t, uint32_t) = VxGlobalAlloc;
static void *(*const globalLock)(VxHandle) = VxGlobalLock;
static int (*const globalUnlock)(VxHandle) = VxGlobalUnlock;
static VxHandle (*const globalFree)(VxHandle) = VxGlobalFree;
/* A block may hold up to VX_RESULT_BLOCK_MAX bytes, far more than 16 bits can count. */
static uint32_t (*const globalSize)(VxHandle) = VxGlobalSize;
static void (*const setMessageBoxHandler)(VxMessageBoxHandler, void *) = VxSetMessageBoxHandler;
static void (*const failAfter)(int, int) = VxFailAfter;
static const char *(*const version)(void) = VxVersion;
static uint32_t (*const versionNumber)(void) = VxVersionNumber;
static VxHandle (*const notesOfPassage)(const char *, const char *, uint32_t) = VxNotesOfPassage;
static VxHandle (*const marksOfChapter)(uint16_t, uint16_t, const char *) = VxMarksOfChapter;
static VxHandle (*const marksOfChapterBySet)(uint16_t, uint16_t,
                                             const char *) = VxMarksOfChapterBySet;
static uint16_t (*const saveNoteIf)(const char *, const char *, const char *) = VxSaveNoteIf;
static uint16_t (*const deleteNoteIf)(const char *, const char *) = VxDeleteNoteIf;
static uint32_t (*const saveNotes)(const VxNoteToSave *, uint32_t) = VxSaveNotes;
static uint32_t (*const saveDatedNotes)(const VxDatedNoteToSave *, uint32_t) = VxSaveDatedNotes;
static VxHandle (*const searchNotes)(const char *, const char *, const char *, uint16_t,
                                     uint32_t) = VxSearchNotes;
/* Takes the arguments of VxSearchNotes, then one more 32-bit number and a position that is not
   const, so the call can write to it. */
static VxHandle (*const searchNotesPage)(const char *, const char *, const char *, uint16_t,
                                         uint32_t, uint32_t,
                                         VxSearchPosition *) = VxSearchNotesPage;
static uint16_t (*const shouldIQuit)(const char *) = Should_I_Quit;
static void (*const setQuitHandler)(VxQuitHandler, void *) = VxSetQuitHandler;

/* Uses each pointer and each enum, so no warning of an unused one hides a missing check. */
int HeaderCheckAll(void);
/* The declaration just above satisfies compilers that warn of an external function without a
   prototype, which would be an error in this build. */
int HeaderCheckAll(void) {
  /* Holds the address of each pointer variable, not of the function: standard C has no conversion
     from a function pointer to a void pointer, but the variable is an ordinary object. A new
     export needs a larger array and an entry of its own. */
  const void *exports[45];
  VxSearchPosition position;
  int modes[6];
  int used = 0;
  exports[0] = (const void *)&numOfChapters;
  exports[1] = (const void *)&numOfVerses;
  exports[2] = (const void *)&getBook;
  exports[3] = (const void *)&getRangeAbbrev;
  exports[4] = (const void *)&getRefText;
  exports[5] = (const void *)&bookNum;
  exports[6] = (const void *)&getRangeValues;
  exports[7] = (const void *)&initDatabase;
  exports[8] = (const void *)&openFiles;
  exports[9] = (const void *)&closeFiles;
  exports[10] = (const void *)&closeFile;
  exports[11] = (const void *)&creatNoteFile;
  exports[12] = (const void *)&getNote;
  exports[13] = (const void *)&saveNote;
  exports[14] = (const void *)&deleteNote;
  exports[15] = (const void *)&saveSummaryInfo;
  exports[16] = (const void *)&getSummary;
  exports[17] = (const void *)&isThereANote;
  exports[18] = (const void *)&getNoteList;
  exports[19] = (const void *)&getUserNoteSets;
  exports[20] = (const void *)&findText;
  exports[21] = (const void *)&wep;
  exports[22] = (const void *)&createWindow;
  exports[23] = (const void *)&destroyWindow;
  exports[24] = (const void *)&sendMessage;
  exports[25] = (const void *)&globalAlloc;
  exports[26] = (const void *)&globalLock;
  exports[27] = (const void *)&globalUnlock;
  exports[28] = (const void *)&globalFree;
  exports[29] = (const void *)&globalSize;
  exports[30] = (const void *)&setMessageBoxHandler;
  exports[31] = (const void *)&failAfter;
  exports[32] = (const void *)&version;
  exports[33] = (const void *)&versionNumber;
  /* From here on the entries no longer follow the order of the declarations. The index has no
     meaning of its own; it just has to be unique and below 45. */
  exports[34] = (const void *)&shouldIQuit;
  exports[35] = (const void *)&setQuitHandler;
  exports[36] = (const void *)&notesOfPassage;
  exports[37] = (const void *)&marksOfChapter;
  exports[38] = (const void *)&saveNoteIf;
  exports[39] = (const void *)&deleteNoteIf;
  exports[40] = (const void *)&saveNotes;
  exports[41] = (const void *)&searchNotes;
  exports[42] = (const void *)&searchNotesPage;
  exports[43] = (const void *)&marksOfChapterBySet;
  exports[44] = (const void *)&saveDatedNotes;
  /* Assigning each field checks its name as well, since a renamed field fails to compile here. The
     total of 12 bytes is checked below. */
  position.size = sizeof position;
  position.firstVerse = 0;
  position.lastVerse = 0;
  position.file = 0;
  /* Naming all six constants proves that the header defines them; the value of the last, 6, is
     compared below. */
  modes[0] = VX_FIND_IN_NOTE;
  modes[1] = VX_FIND_NEXT_IN_NOTE;
  modes[2] = VX_FIND_IN_FILE;
  modes[3] = VX_FIND_NEXT_IN_FILE;
  modes[4] = VX_FIND_IN_ALL_FILES;
  modes[5] = VX_FIND_NEXT_IN_ALL_FILES;
  /* Unlike VX_CHECK, a wrong value here does not stop the build: the function returns 0, so its
     caller has to test the result. The flags 8 and 16 continue the bits 1, 2 and 4 checked above. */
  used = exports[41] != 0 && exports[42] != 0 && exports[43] != 0 && exports[44] != 0 &&
         sizeof(VxSetVerseMark) == 16 && sizeof position == 12 && position.file == 0 &&
         VX_RESULT_MORE == 16 && VX_SEARCH_MATCH_CASE == 1 && VX_SEARCH_ALL_WORDS == 2 &&
         VX_SEARCH_TEXT_MAX == 255 && VX_RESULT_STOPPED == 8 && VX_SAVE_NOTES_MAX == 1048576L &&
         VX_CHANGE_FAILED == 0 && VX_CHANGE_SAVED == 1 && VX_CHANGE_DELETED == 2 &&
         VX_CHANGE_CHANGED_MEANWHILE == 3 && modes[5] == 6 && VX_FIND_NONE == -1 &&
         VX_FIND_STOPPED == -2 && VX_DONE == 1 && VX_FAILED == 0 && VX_FILE_CLOSED == 0 &&
         VX_EXACT_NOTES == 0 && VX_WITH_CHAPTER_AND_BOOK == 1 && VX_VERSION[0] != '\0';
  return used;
}

/* The note history's calls, and its kinds. */
static VxHandle (*const noteVersions)(const char *) = VxNoteVersions;
static VxHandle (*const deletedNotes)(const char *) = VxDeletedNotes;
/* The middle argument is 64 bits wide here and in VxForgetHistory below, so neither may shrink to
   a long, which has 32 bits on some platforms. */
static uint16_t (*const restoreNote)(const char *, int64_t, const char *) = VxRestoreNote;
static int64_t (*const forgetHistory)(const char *, int64_t, uint32_t) = VxForgetHistory;
/* The values are compared one by one, because inserting a kind in the middle would silently
   renumber those after it. */
VX_CHECK(changeKindsAsStored, VX_KIND_UNKNOWN == 0 && VX_KIND_MADE == 1 && VX_KIND_REPLACED == 2 &&
                                  VX_KIND_DELETED == 3 && VX_KIND_RESTORED == 4);
int HeaderCheckHistory(void);
int HeaderCheckHistory(void) {
  const void *exports[4];
  exports[0] = (const void *)&noteVersions;
  exports[1] = (const void *)&deletedNotes;
  exports[2] = (const void *)&restoreNote;
  exports[3] = (const void *)&forgetHistory;
  /* The four entries are addresses of different variables, so the result is 1. The comparison is
     there to use each of them. */
  return exports[0] != exports[3] && exports[1] != exports[2];
}
