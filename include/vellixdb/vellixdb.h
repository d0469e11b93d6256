/* vellixdb: scripture references and a database of notes on verses and passages.
 *
 * This is the only header a host includes, and the whole contract between the library and its
 * hosts. It declares the C interface of libvellixdb.so and of its companion libvellixui.so; it
 * compiles as C89 and as C++. docs/host-guide.md walks through a host, and examples/ holds one in C
 * and one in Python.
 *
 * ==== Conventions that hold for every function ==================================================
 *
 * Widths. Book, chapter, verse and width arguments are 16-bit, and where a function says "low 8
 * bits" only those count (book 257 reads as book 1). A note's position is a 16-bit signed number; a
 * handle is 16-bit.
 *
 * Texts. Arguments are zero-terminated 8-bit strings, of any byte values. A NULL text argument
 * reads as the empty text; a NULL output pointer receives nothing. No function keeps a text the
 * caller passed once it returns.
 *
 * Result blocks. Texts longer than a few characters come back in global memory blocks (VxHandle).
 * Every such block is allocated movable, zero-filled and shareable, is returned unlocked, and is
 * the caller's from then on: read it with VxGlobalLock/VxGlobalUnlock, release it with
 * VxGlobalFree. Its text ends in a zero within the block. A handle of 0 means no block.
 *
 * Failures. The scripture family never fails: a value that names nothing gives 0 or the empty
 * text. The notes family reports a failure itself, in a message box (VxSetMessageBoxHandler), and
 * then returns its failure result; "Message boxes" below lists every text. A failed write leaves
 * the note file as it was: every call that writes is one transaction.
 *
 * Threads and re-entrancy. Every call runs on the caller's thread. The library starts no threads,
 * takes no locks and is not re-entrant: call it from one thread at a time. Window messages,
 * message boxes and Should_I_Quit are delivered synchronously, so the host's window procedure,
 * its box handler and its quit handler run inside the library call that sent them. From inside
 * any of them a host may call:
 * - the host services (windows, memory blocks, the box and quit handlers);
 * - the scripture family;
 * - CLOSE_FILE, from inside MSG_REGISTER_FILE, MSG_ACTIVATE_FILE, MSG_RELEASE_FILE and the quit
 *   handler, on any registered file, the one being handled included.
 * No other notes function may be called from inside a handler: it would run on files in the
 * middle of the call outside. Two such calls are refused where they would do harm: OPENFILES and
 * CLOSEFILES inside any call that uses the open files (every notes call but INITDATABASE,
 * CREATNOTEFILE, SAVESUMMARYINFO and GETSUMMARY), since they would destroy files that call is
 * using (a box; result 0); and CREATNOTEFILE, SAVESUMMARYINFO and GETSUMMARY inside another of
 * the three (a box; failure).
 *
 * Lifetime. Module-wide state (the configuration, the open note files, the search position of
 * FINDTEXT, the handlers) lives from load to unload. At unload no message is sent to the host:
 * each note file stays as its last call committed it.
 */
#ifndef VELLIXDB_VELLIXDB_H
#define VELLIXDB_VELLIXDB_H

#include <stdint.h>

#if defined(VX_BUILDING_LIBRARY)
#define VX_EXPORT __attribute__((visibility("default")))
#else
#define VX_EXPORT
#endif

/* The version of this header. VxVersion and VxVersionNumber give the library's, so a host can
   tell whether the library it loaded is the one it was built against. VX_VERSION_NUMBER is
   major * 1000000 + minor * 1000 + patch. */
#define VX_VERSION "0.1.0"
#define VX_VERSION_MAJOR 0
#define VX_VERSION_MINOR 1
#define VX_VERSION_PATCH 0
#define VX_VERSION_NUMBER \
  (VX_VERSION_MAJOR * 1000000L + VX_VERSION_MINOR * 1000L + VX_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t VxHandle; /* a global memory block; 0 = none */
typedef uint16_t VxWindow; /* a window; 0 = none */
typedef intptr_t VxResult; /* the result of a window message; wide enough for a pointer */

/* A verse, for GETREFTEXT. Only the low 8 bits of each field count. */
typedef struct VerseRefRecord {
  uint16_t book, chapter, verse;
} VerseRefRecord;

/* What ISTHEREANOTE and GETNOTELIST ask about. `lead` is never read (set it to 0). book is 1..66;
   chapter and verse count from 1. Only the low 8 bits of book, chapter and verse name the verse,
   but the tests for 0 read the whole field: chapter 256 is not "no chapter". */
typedef struct NoteQueryRecord {
  uint16_t lead, book, chapter, verse;
} NoteQueryRecord;

/* The messages the library sends to the host's window; see "The host's window" below. */
enum { MSG_REGISTER_FILE = 1397, MSG_RELEASE_FILE = 1398, MSG_ACTIVATE_FILE = 1399 };
enum { ST_Open = 1 }; /* byte 2 (offset 2) of the host's slot while the file's database is open */
enum { GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000 };
enum { IDOK = 1, MB_OK = 0 };

/* Sizes a host needs for its buffers. */
enum {
  VX_REF_TEXT_MAX = 20,       /* a reference text in a list or a search result, without its zero */
  VX_REQUEST_MAX = 149,       /* the longest note request, without its zero */
  VX_NOTE_BLOCK_SIZE = 30000, /* the block GETNOTE returns */
  VX_NOTE_MAX_LENGTH = 29999, /* the longest note text SAVENOTE takes */
  VX_FIND_RESULT_SIZE = 25,   /* what a hit of FINDTEXT writes to noteRef at most, zero included */
  VX_CONFIG_PATH_MAX = 128    /* the longest configuration path INITDATABASE takes */
};

/* The results of the notes functions that a host tests. */
enum VxNoteResult {
  VX_FAILED = 0, /* SAVENOTE, DELETENOTE, CREATNOTEFILE, OPENFILES, CLOSEFILES: nothing was done */
  VX_DONE = 1    /* the same calls: done */
};
enum { VX_FILE_CLOSED = 0 }; /* CLOSE_FILE: the database was closed */

/* ISTHEREANOTE's flag. */
enum VxNoteFlag {
  VX_EXACT_NOTES = 0,          /* a verse question counts notes on or across the verse */
  VX_WITH_CHAPTER_AND_BOOK = 1 /* ... and notes on its whole chapter or whole book */
};

/* FINDTEXT's modes and the results it gives besides a position. */
enum VxFindMode {
  VX_FIND_IN_NOTE = 1,          /* the first match in the note noteRef names */
  VX_FIND_NEXT_IN_NOTE = 2,     /* the next match in that note */
  VX_FIND_IN_FILE = 3,          /* the first note with a match in the note file of noteRef's code */
  VX_FIND_NEXT_IN_FILE = 4,     /* the next such note in that file */
  VX_FIND_IN_ALL_FILES = 5,     /* the first note with a match in all open note files */
  VX_FIND_NEXT_IN_ALL_FILES = 6 /* the next such note, going on from file to file */
};
enum VxFindResult {
  VX_FIND_NONE = -1,   /* no (further) match */
  VX_FIND_STOPPED = -2 /* Should_I_Quit said stop */
};

/* A slot, as a host may keep one for each registered note file (see "The host's window"). The
   library reads only `state`, the byte at offset 2; the rest is the host's. */
typedef struct VxHostSlot {
  uint16_t hostData; /* anything of the host's */
  uint8_t state;     /* ST_Open while the file's database is open, anything else when not */
  uint8_t spare;
  void *file; /* the pointer MSG_REGISTER_FILE brought, for CLOSE_FILE */
} VxHostSlot;

/* ==== Scripture family ===========================================================================
 * Verses are numbered through the 66 books of the canon: Genesis 1:1 is 1, Revelation 22:21 is
 * 31103. A reference text is read as users write it: a verse ("Gen 1:1", "Jude 3"), a chapter
 * ("Ps 119"), a book ("Gen"), or a range with "-" or "," whose end may leave out the book or book
 * and chapter ("Gen 1:1-5", "Gen 50:1-Exod 1:5"). Book names match in full, by any beginning of the
 * full name, or by a short form, without regard to case; a beginning shared by several books names
 * the first of them ("Jo" is Joshua). Numbers keep their low 8 bits. These functions show no
 * boxes, keep no state but GETREFTEXT's buffer, and may be called at any time. */

/* Chapters of a book (low 8 bits: 1 Genesis .. 66 Revelation); 0 for any other book. */
VX_EXPORT uint16_t NUMOFCHAPTERS(uint16_t book);
/* Verses of a chapter (low 8 bits of each argument); 0 when the book or chapter does not exist. */
VX_EXPORT uint16_t NUMOFVERSES(uint16_t book, uint16_t chapter);
/* Copies the form of a book's name chosen for `width` (its low 8 bits), at most `width`
   characters, without a terminating zero: pass a zero-filled buffer of more than `width` bytes.
   Writes nothing for a book outside 1..66 or a NULL buffer. */
VX_EXPORT void GET_BOOK(char *buffer, uint16_t width, uint16_t book);
/* Normalises the reference `ref` and fits it to `width` (its low 8 bits): "gen 1:1-5" becomes
   "Genesis 1:1-5", or "Gen 1:1-5" in 10 characters. Copies at most `width` characters without a
   terminating zero: pass a zero-filled buffer of more than `width` bytes. A reference that names
   no passage stores one zero byte. A NULL `out` receives nothing. */
VX_EXPORT void GET_RANGE_ABBREV(char *out, uint16_t width, const char *ref);
/* The text of one verse in at most VX_REF_TEXT_MAX characters ("Genesis 1:1"), zero-terminated,
   in a static buffer of the library; the empty text when the verse does not exist or rec is
   NULL. The text stays until the next call of GETREFTEXT. */
VX_EXPORT const char *GETREFTEXT(const VerseRefRecord *rec);
/* The book (1..66) of the first verse of `ref`; 0 when it names no passage. */
VX_EXPORT uint16_t BOOKNUM(const char *ref);
/* Book, chapter and verse of the first verse, and chapter and verse of the last verse of `ref`;
   all five 0 when it names no passage. A NULL output pointer is skipped. Returns *endVerse. */
VX_EXPORT uint16_t GET_RANGE_VALUES(const char *ref, uint16_t *book, uint16_t *startChapter,
                                    uint16_t *startVerse, uint16_t *endChapter, uint16_t *endVerse);

/* ==== Notes family ===============================================================================
 *
 * Note files. A user's notes live in note files, each a single database file in one notes folder.
 * The host's configuration file (an INI text) names the folder and the files to open:
 *
 *   [Path]
 *   Notes=/home/me/notes
 *   [Annotation Files]
 *   NotesToView=MINE,STUDY,SERMONS
 *
 * Names are separated by commas; blanks are part of a name. A name must name a file inside the
 * folder: a name that is empty, "." or "..", or holds "/" or "\" is refused with a box and never
 * opened. The folder's path has at most 127 characters, folder + "/" + name at most 159.
 *
 * Codes and requests. Each open file is addressed by its code, read from its summary record when
 * the files are opened. A note request is one text: the code (3 characters, compared exactly,
 * case included), one separator of any value, and a reference: "MIN Gen 1:1-5". A request has 4
 * to VX_REQUEST_MAX characters; any other is refused with a box. A request whose code no open
 * file has is answered with the failure result, with a box only for a save (SAVENOTE,
 * VxSaveNoteIf), whose text would otherwise be lost without a word. A note is stored under its
 * passage: "Gen 1:1-5" and "Genesis 1:1-5" name the same note. The reference "Summary" names
 * the file's summary record; any other text that names no passage names no note.
 *
 * The summary record is a short text: "^^~MIN~@@<0<>0>" is the lead "^^" (before the first "~"),
 * the code "MIN" (between the first and second "~", at most 4 characters; a longer one is
 * refused with a box and leaves the file without a code), the middle "@@" (up to the first "<"),
 * and two numbers: `first` after the first "<", `second` between the two ">" after the second "<".
 * They decide the file's summaryFlag: 0 without a second "<"; `first` itself without two ">"
 * after it; else 1 when `first` or `second` is nonzero, 0 when both are 0. A summaryFlag of 0
 * marks a note set of the user's own (GETUSERNOTESETS lists those), a nonzero one any other set.
 * The code and summaryFlag of an open file are read once, when it is opened: after a new summary,
 * CLOSEFILES and OPENFILES address the file by its new code.
 *
 * The host's window. The library keeps the host informed of every note file it holds, through the
 * window given to INITDATABASE and OPENFILES (its procedure runs inside the library's call):
 * - MSG_REGISTER_FILE, wParam 1, lParam the library's pointer for the file: the host answers with
 *   the address of a slot of its own (a VxHostSlot or any record whose byte at offset 2 is the
 *   state), starting as not ST_Open, and keeps the pointer for CLOSE_FILE. The slot stays valid
 *   until MSG_RELEASE_FILE for the same file has been handled. An answer of 0 is allowed: the file
 *   then always reads as not open, the library keeps it open itself, and CLOSE_FILE cannot close
 *   it ("State != ST_Open!").
 * - MSG_ACTIVATE_FILE, wParam 0, lParam the slot: the file is about to be used. The library has
 *   read the slot's state just before the message; when it was not ST_Open, the library opens the
 *   database (or creates the file) right after it. The host sets the state to ST_Open, and may
 *   close other files (CLOSE_FILE) while it handles the message, to limit how many are open.
 * - MSG_RELEASE_FILE, wParam 0, lParam the slot: the file leaves the library. If the slot reads
 *   ST_Open, the host closes it with CLOSE_FILE; then it frees the slot.
 * The state must read ST_Open exactly while the database is open: set it in MSG_ACTIVATE_FILE,
 * clear it when CLOSE_FILE returns VX_FILE_CLOSED. A slot that reads ST_Open for a closed file
 * keeps it closed and every call on it fails; one that reads "not open" for an open file is
 * harmless. The result of every message but MSG_REGISTER_FILE is ignored.
 */

/* Reads the configuration file at configPath (at most VX_CONFIG_PATH_MAX characters) and keeps its
   path and `host`, the window to which CREATNOTEFILE, SAVESUMMARYINFO and GETSUMMARY later send
   the messages of the file they name. Then checks the list of note
   files: a name whose file exists stays, a missing one is removed (with one comma beside it), and
   the list is written back to the file, keeping every other line byte for byte (the file is
   replaced atomically). A name that is refused stays in the list for the user to mend. Then note
   files still open from an earlier OPENFILES are closed (MSG_RELEASE_FILE for each): call
   OPENFILES after it. Returns the number of names whose file exists; 0 with nothing written when
   the list is empty or missing, the path too long or naming no file, or the notes folder unusable
   (a box for the last three). */
VX_EXPORT uint16_t INITDATABASE(const char *configPath, VxWindow host);
/* Opens every note file of the list read by INITDATABASE, in list order: for each, the host gets
   MSG_REGISTER_FILE, then MSG_ACTIVATE_FILE, the database is opened (a listed file that does not
   exist is created without a summary, so no request reaches it until it has one) and its code
   and summaryFlag are read. Files still open from an earlier call are closed first, as CLOSEFILES
   does. A refused name is reported and skipped. VX_DONE when the list was read (even if not every
   file could be opened); VX_FAILED when it is empty, the folder unusable, or the call is refused.
 */
VX_EXPORT uint16_t OPENFILES(VxWindow host);
/* Closes every open note file, in list order: the host gets MSG_RELEASE_FILE for each (and closes
   it there). VX_DONE; VX_FAILED when refused inside a handler. `unused` is ignored. */
VX_EXPORT uint16_t CLOSEFILES(uint16_t unused);
/* Closes the database of one registered file, named by the pointer MSG_REGISTER_FILE brought; the
   file stays registered, and its next use opens it again. VX_FILE_CLOSED when the database was
   closed; otherwise the result of the box that says why not (caption the file's path): "State !=
   ST_Open!" (the slot does not read ST_Open; nothing was called), "status != O error!" (the slot
   said open but the database was not), "mclose error!" (closing failed). A pointer that names no
   registered file is never used: box "Invalid Pointer", caption "Close_File", and its result. */
VX_EXPORT uint16_t CLOSE_FILE(void *file);
/* Creates the note file fileName in the notes folder (or opens it, when it exists) and stores its
   default summary "^^~" + the first three characters of the upper-cased name ("_" for missing
   ones and for "~", "<", ">") + "~@@<0<>0>", in one transaction: CREATNOTEFILE("Study") gives
   code STU. Upper-cases a-z of the caller's buffer in place; the file itself is named as given.
   The file is neither added to the list nor kept open (the host receives the three messages for
   it within the call): add its name to NotesToView and call INITDATABASE and OPENFILES to use it.
   VX_DONE when the summary was stored; VX_FAILED when the name was refused (the buffer is then
   unchanged) or the summary could not be stored. Needs INITDATABASE first, for the folder. */
VX_EXPORT uint16_t CREATNOTEFILE(char *fileName);
/* The note a request names, in a new VX_NOTE_BLOCK_SIZE-byte block, the caller's to free; 0 when
   there is no such note, the request is refused (box), its code names no open file, the file
   fails the read (box), or no block can be had (box). A block that cannot be locked comes back
   holding only zeros, the empty text (box "GlobalLock Error in GetTheNote"). Once the request's
   file is found, *zeroOut receives 0 and *flagOut the file's summaryFlag (each when not NULL);
   otherwise neither is written. */
VX_EXPORT VxHandle GETNOTE(const char *request, uint16_t *zeroOut, uint16_t *flagOut);
/* Saves `text` (at most VX_NOTE_MAX_LENGTH characters) as the note the request names, replacing a
   note on the same passage, in one transaction with the range entries that make a new note on a
   span found from every verse it covers. VX_DONE when it was stored; VX_FAILED when the request is
   refused, its code names no open file (box), the reference names no passage (box), the text is
   too long (box) or anything of the write failed (box); the file is then left as it was. */
VX_EXPORT uint16_t SAVENOTE(const char *request, const char *text);
/* Deletes the note the request names with its range entries, in one transaction. VX_DONE when a
   note was deleted; VX_FAILED when there was none (no box), the request is refused, its code names
   no open file, the reference names no passage, or the delete failed (box; the file is left as it
   was). The summary record is deleted only through the reference "Summary". */
VX_EXPORT uint16_t DELETENOTE(const char *request);

/* What VxSaveNoteIf and VxDeleteNoteIf did. */
enum VxNoteChange {
  VX_CHANGE_FAILED = 0,           /* nothing was written; a box said why, as for SAVENOTE */
  VX_CHANGE_SAVED = 1,            /* the note was stored */
  VX_CHANGE_DELETED = 2,          /* the note was deleted, or the passage still had none */
  VX_CHANGE_CHANGED_MEANWHILE = 3 /* the note was not what the caller read; nothing was written */
};
/* SAVENOTE, but only if the note the request names is still what the caller read: `expected` its
   text exactly (every byte up to its zero), or NULL when the caller found no note there (unlike
   other text arguments, NULL is not the empty text here: "" expects an empty note). The note
   compares as GETNOTE gives its text: up to its first zero byte and at most VX_NOTE_MAX_LENGTH
   bytes. So a record another program stored with a zero inside is expected as its text before
   that zero, and one longer than VX_NOTE_MAX_LENGTH bytes, or without its terminating zero, as
   its first VX_NOTE_MAX_LENGTH bytes (a byte more or less is not what the caller read). The test
   and the write are one write transaction, so no other process or call can change the note
   between them. The request, the text and every failure are as for SAVENOTE, with
   VX_CHANGE_FAILED. The checks come in this order: the request (its length and form), its code,
   its reference; then, inside the transaction, the comparison with `expected`, and only then the
   text's length. So a note changed meanwhile gives VX_CHANGE_CHANGED_MEANWHILE (and no box) even
   for a text that is too long. */
VX_EXPORT uint16_t VxSaveNoteIf(const char *request, const char *expected, const char *text);
/* DELETENOTE, but only if the note is still `expected` (as above), tested and deleted in one write
   transaction. VX_CHANGE_DELETED also when expected is NULL and the passage still has no note:
   nothing is written. Failures as for DELETENOTE (a code that names no open file: no box; a
   reference that names no passage: no box either, with VX_CHANGE_FAILED). The request, its code
   and its reference are checked before the comparison, as for VxSaveNoteIf. */
VX_EXPORT uint16_t VxDeleteNoteIf(const char *request, const char *expected);

/* One note of a batch for VxSaveNotes: a request and a text, as SAVENOTE takes them. */
typedef struct VxNoteToSave {
  const char *request;
  const char *text;
} VxNoteToSave;
enum { VX_SAVE_NOTES_MAX = 1048576 }; /* the most notes one VxSaveNotes call takes */
/* Saves count notes with one write transaction per note file instead of one per note. First every
   note is checked as SAVENOTE checks it: a request that cannot be split, a code that names no open
   file, a reference that names no passage or a text longer than VX_NOTE_MAX_LENGTH refuses the
   whole batch before anything is written, with a box that names the note ("Note 7 of the batch:
   ..." or "Note 7 of the batch is too long: ...", under "Message boxes"); so does a count above
   VX_SAVE_NOTES_MAX or notes NULL with a count above 0. The checks of each note come in that
   order, and the notes in theirs: the box is of the first check the first refused note fails.
   Then the notes of each file (in the order the files first appear in the batch) are saved in one
   transaction, with their range entries: all of a file's notes or none. A later note on the same
   passage replaces an earlier one. A file whose write fails has shown a box and is left as it
   was; the other files keep what they saved. Returns the number of notes saved: count when all
   were. */
VX_EXPORT uint32_t VxSaveNotes(const VxNoteToSave *notes, uint32_t count);
/* Replaces the summary record of the note file fileName (in the notes folder, open or not; created
   when it does not exist) with the zero-terminated text in the caller's block, in one transaction.
   The block stays the caller's: lock, write and unlock it before the call, free it afterwards.
   Refused with a box, nothing stored: a block that cannot be locked, a text without a terminating
   zero in its block, or longer than VX_NOTE_MAX_LENGTH. The code and summaryFlag of an open file
   stay as they were until the files are opened again. */
VX_EXPORT void SAVESUMMARYINFO(const char *fileName, VxHandle text);
/* The summary text of the note file fileName (in the notes folder, open or not; created when it
   does not exist) in a new VX_NOTE_BLOCK_SIZE-byte block; for a file without a summary,
   "^^~DEF~@@<0<>0>" in a 50-byte block. The block is the caller's to free; 0 when the name is
   refused or no block can be had. */
VX_EXPORT VxHandle GETSUMMARY(const char *fileName);
/* Whether any open note file has a note on what the record names (the files are asked in list
   order; each gets MSG_ACTIVATE_FILE until one answers):
   - chapter 0: a note on exactly the whole book;
   - chapter nonzero, verse 0: a note on exactly the whole chapter;
   - both nonzero: a note on exactly the verse or on a span that covers it and, with flag
     VX_WITH_CHAPTER_AND_BOOK (any nonzero value), a note on its whole chapter or whole book.
   1 when one was found, else 0, also for a record that names nothing, NULL, or no open files.
   A note on two or more whole books ("Gen 1:1-Exod 40:38") is a span: it is found for every verse
   it covers, and is no single book's note (chapter 0 does not find it). */
VX_EXPORT uint16_t ISTHEREANOTE(const NoteQueryRecord *ref, uint16_t flag);
/* The notes that apply to the verse the record names, in a new block of 2000 bytes (or of the
   list's length + 1 when it needs more), the caller's to free. The text is one entry after another,
   each code ":" reference "*", with nothing between or after: "SER:Romans 8:28-39*SER:Romans 8*".
   For each open file in list order: the note on exactly the verse, the notes on spans that cover it
   (in the order they were saved), the note on its whole chapter (left out for the one-chapter
   books, whose chapter note is their book note), the note on its whole book. A note on two or more
   whole books is a span here, listed for every verse it covers. The empty text when there is none
   or the record
   names no verse; 0 when the block cannot be allocated or locked. Each reference is the note's,
   fitted to VX_REF_TEXT_MAX characters, so a long one is cut and two different notes may read alike
   ("Mt 1:1 - Revelation "): the list tells where notes are, not always which; see
   docs/host-guide.md. */
VX_EXPORT VxHandle GETNOTELIST(const NoteQueryRecord *ref);
/* The codes of the open note files of the user's own (summaryFlag 0), in list order, each followed
   by "*": "MIN*STU*", in a new block of the text's length + 3 bytes, the caller's to free; the
   empty text when there is none. 0 when no block can be had. */
VX_EXPORT VxHandle GETUSERNOTESETS(void);
/* Searches the notes for `search`. noteRef holds a zero-terminated request on entry (only its first
   150 bytes are read; modes 5 and 6 ignore it) and must have room for VX_FIND_RESULT_SIZE bytes.
   mode is a VxFindMode:
   - VX_FIND_IN_NOTE, VX_FIND_NEXT_IN_NOTE: the first match in the note the request names, or the
     next one after the last position found (by any mode); noteRef is not written.
   - VX_FIND_IN_FILE, VX_FIND_NEXT_IN_FILE: the first note with a match in the file of the
     request's code, or the next one after the note searched last.
   - VX_FIND_IN_ALL_FILES, VX_FIND_NEXT_IN_ALL_FILES: the same through all open files, in list
     order.
   A hit of modes 3 to 6 writes code ":" reference into noteRef ("MIN:Genesis 1:1-5"; mode 4 writes
   the code noteRef held on entry, modes 5 and 6 that of the file reached), zero-terminated, the
   reference fitted to VX_REF_TEXT_MAX characters as in GETNOTELIST; the summary record is searched
   but a match in it never reported. Letters compare exactly when matchCase is nonzero, else a-z and
   A-Z fold. An empty search text is found where the search starts. Returns the 0-based position of
   the match in the note's text, VX_FIND_NONE (no match, no further note, a code no open file has, a
   note that cannot be read, in modes 1 and 2 a request longer than VX_REQUEST_MAX), or
   VX_FIND_STOPPED. Passing over notes without a match, the search asks Should_I_Quit every 20 notes
   (one file) or 10 (all files), with the result text of the note just passed as progress; a nonzero
   answer stops it with VX_FIND_STOPPED, and the next call of mode 4 or 6 goes on after that note. A
   file the quit handler closes opens again when it is reached. Any other mode searches nothing and
   returns the last position found. The position and the note reached are kept between calls; files
   are remembered by their place in the list of open files, and a place that names no open file any
   more ends the search with VX_FIND_NONE. */
VX_EXPORT int16_t FINDTEXT(const char *search, char *noteRef, uint16_t mode, uint16_t matchCase);
/* The library's exit procedure: does nothing of its own and returns 1. */
VX_EXPORT int16_t WEP(int16_t exitType);

/* ==== Message boxes of the notes family ==========================================================
 * Every box is MB_OK, owned by window 0 unless said, and its result is ignored except by
 * CLOSE_FILE. The texts stay from release to release, so a host may recognise them. <name>,
 * <path>, <request>, <reference> and <code> stand for the caller's text in double quotes, cut after
 * 60 characters with "..." after the closing quote; <why> for the cause the file or the system
 * gives.
 *
 * Caption "Error":
 *   "Memory Allocation Error in InitDatabase"      INITDATABASE (likewise "...in OpenFiles", owner
 *     the host window, "...in CloseFiles", "...in Close_File", "...in GetNote", "...in SaveNote",
 *     "...in DeleteNote", "...in GetSummary", "...in IsThereANote", "...in GetNoteList",
 *     "...in GetUserNoteSets", "...in FindText", "...in VxNotesOfPassage", "...in
 *     VxMarksOfChapter", "...in VxMarksOfChapterBySet", "...in VxSearchNotes", "...in
 *     VxSearchNotesPage", "...in VxSaveNoteIf", "...in VxDeleteNoteIf", "...in VxSaveNotes",
 *     "...in VxNoteSets", "...in VxCreateNoteSet";
 *     CREATNOTEFILE and SAVESUMMARYINFO show
 *     "...in OpenFiles"): memory ran out; the call returns its failure result.
 *   "The passage <passage> names no verses."        VxNotesOfPassage, VxSearchNotes and
 *     VxSearchNotesPage of a text the parser does not read, or of more than VX_REQUEST_MAX
 *     characters
 *   "The notes could not be read: <why>"            the passage calls, a file that fails a read
 *   "The search text <text> is longer than 255 bytes."   VxSearchNotes, VxSearchNotesPage
 *   "The search position holds <size> bytes; VxSearchNotesPage needs a VxSearchPosition of at
 *     least 12."                                    VxSearchNotesPage
 *   "GlobalAlloc Error in VxNotesOfPassage", "GlobalLock Error in VxNotesOfPassage" (likewise
 *     "...in VxMarksOfChapter", "...in VxMarksOfChapterBySet", "...in VxSearchNotes", "...in
 *     VxSearchNotesPage")
 *                                                   the result block cannot be had
 *   "The request <request> names no note: a request is a note-file code of three characters, one
 *     separator and a reference."                   GETNOTE, SAVENOTE, DELETENOTE
 *   "The request <request> is longer than 149 characters."   the same
 *   "The reference <reference> names no passage; the note was not saved."   SAVENOTE
 *   "No open note file has the code <code> of the request <request>; the note was not saved."
 *                                                   SAVENOTE, VxSaveNoteIf
 *   "The configuration file <path> is not there; no note files were listed."   INITDATABASE
 *   "The path of the configuration file <path> is longer than 128 characters."   INITDATABASE,
 *     and after it the calls by file name, until INITDATABASE takes a path that fits
 *   "No notes folder is set: the configuration file needs the key "Notes" in its section
 *     "Path"."                                    INITDATABASE, OPENFILES, calls by file name
 *   "The notes folder <path> is longer than 127 characters."   the same
 *   "The note file name <name> is refused: a note file name names a file in the notes folder, so
 *     it is not empty, "." or ".." and holds no "/" or "\"."   the same
 *   "The path of the note file <name> would be longer than 159 characters."   the same
 *   "The list of note files could not be written to the configuration file: <why>"   INITDATABASE
 *   "The note files cannot be opened or closed while the library is handling a note file message
 *     or call."                                     OPENFILES (owner the host window), CLOSEFILES,
 *     INITDATABASE (its closing of open files) inside a handler
 *   "The note file <name> cannot be used while another call that names a note file by its name is
 *     running."                                     CREATNOTEFILE, SAVESUMMARYINFO, GETSUMMARY
 *   "GlobalAlloc Error in GetTheNote", "GlobalLock Error in GetTheNote",
 *   "The note could not be read: <why>"             GETNOTE, GETSUMMARY, FINDTEXT modes 1 and 2
 *   "GlobalLock Error in GetSummary"                GETSUMMARY
 *   "GlobalLock Error in SaveSummaryInfo: Could not lock hMem",
 *   "The summary text has no terminating zero within its block; it was not saved."
 *                                                   SAVESUMMARYINFO
 *   "GlobalAlloc Error in FindFirst", "GlobalLock Error in FindFirst"   FINDTEXT modes 3 to 6
 *   "Note <n> of the batch: " and a text of a request above ("The request <request> names no
 *     note: ...", "The request <request> is longer than 149 characters."),
 *   "Note <n> of the batch: no open note file has the code <code>; no note was saved.",
 *   "Note <n> of the batch: the reference <reference> names no passage; no note was saved.",
 *   "Note <n> of the batch is too long: a note holds at most 29999 characters. No note was
 *     saved.",
 *   "The batch holds <count> notes; at most 1048576 are saved at once. No note was saved.",
 *   "The batch has no notes to read. No note was saved."
 *                                                   VxSaveNotes, before it writes (<n> counts
 *                                                   the notes from 1, <count> as given)
 *   "Save Range Error: Add Range Failed", "Save Range Error: Add Whole Chapter Range Failed"
 *                                                   SAVENOTE of a new note on a span
 *   "Delete Range Error: Delete Range Failed",
 *   "Delete Range Error: Delete WHOLE_CHAPTER_TABLE Failed"   DELETENOTE
 *   "GlobalAlloc Error in VxNoteSets", "GlobalLock Error in VxNoteSets"   VxNoteSets
 *   the refusals set out with VxCreateNoteSet ("Note sets" below)        VxCreateNoteSet
 * Caption the note file's path:
 *   "DB Open error!"          the database could be neither opened nor created; calls on it fail
 *   "State != ST_Open!", "status != O error!", "mclose error!"   CLOSE_FILE
 *   "Not enough memory to open this file. Please reduce the number of note file."   OPENFILES
 *     (owner the host window); the files after it stay unopened
 *   "The summary names the note-file code <code>, longer than 4 characters; no request can reach
 *     this file until its summary names a shorter code."   OPENFILES, calls by file name
 * Caption the request's reference text ("Summary" for the summary calls):
 *   "The note is too long: a note holds at most 29999 characters. It was not saved."   SAVENOTE,
 *     SAVESUMMARYINFO
 *   "Save Note Error: csave Failed"   SAVENOTE, SAVESUMMARYINFO, CREATNOTEFILE
 *   "Delete Note Error: the note could not be deleted: <why>"   DELETENOTE
 *   "The note file could not be changed: <why>", "The change could not be committed to the note
 *     file: <why>"            every call that writes
 * Caption "Close_File":
 *   "Invalid Pointer"         CLOSE_FILE of a pointer that names no registered file
 */

/* ==== Passages ===================================================================================
 * Whole passages in one call, with full references that are never cut. Every call here reads only:
 * it writes nothing to a note file and leaves the open files, the configuration and the search
 * position of FINDTEXT as they were.
 *
 * A passage is any reference text the reference parser reads: a verse ("Rom 8:28"), a range
 * ("Gen 1:29-3:2", "Gen 50:1-Exod 1:5"), a chapter ("Ps 119"), a book ("John"). A run of books
 * is written with its first and last verse ("Gen 1:1-Exod 40:38"): the parser reads no run of bare
 * book names, so "Gen-Exod" names no passage. A note overlaps a passage when its first verse is at
 * or before the passage's last and its last verse at or after the passage's first; whole-chapter
 * and whole-book notes are ordinary ranges here. Verses are VerseIndex numbers: 1 for Genesis 1:1,
 * counted through the canon (GETREFTEXT names one).
 *
 * Results. Each call returns one global block: a VxResultHeader, then header.count records of the
 * call's record struct, then the texts the records point to, each zero-terminated, by byte offsets
 * from the block's start. VxNotesOfPassage, VxMarksOfChapter and VxMarksOfChapterBySet read each
 * note file in one read transaction, so their block is a snapshot of each file. VxSearchNotes and
 * VxSearchNotesPage are not: they read a file in steps, each its own read transaction, so a note
 * another process saves or deletes during the call may be in the block or not (see
 * VxSearchNotesPage for what holds across pages). The block is
 * allocated with GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, handed over unlocked and is the
 * caller's: lock it with VxGlobalLock, free it with VxGlobalFree. No result is larger than
 * VX_RESULT_BLOCK_MAX bytes: records that would not fit are left off, from the last in Bible order
 * on, and VX_RESULT_CUT is set.
 *
 * Failures. A call that fails returns 0 and has said why in the library's message box (see
 * "Message boxes"): a passage the parser does not read or longer than VX_REQUEST_MAX ("The passage
 * "<text>" names no verses.", caption "Error"), a note file that fails a read ("The notes could not
 * be read: <why>"), memory that runs out ("Memory Allocation Error in <call>"). A code that names
 * no open set is no failure: the result has no records. */

enum {
  VX_RESULT_BLOCK_MAX = 16777216, /* the largest result block, header included */
  VX_CODE_FIELD_SIZE = 8          /* a set code in a record, zero-terminated */
};

/* VxResultHeader.flags. */
enum VxResultFlag {
  VX_RESULT_CUT = 1,          /* records were left off to keep the block within its limit */
  VX_RESULT_CHAPTER_NOTE = 2, /* VxMarksOfChapter: the chapter carries a note of its own */
  VX_RESULT_BOOK_NOTE = 4,    /* VxMarksOfChapter: its book carries a note of its own */
  VX_RESULT_STOPPED = 8,      /* VxSearchNotes: Should_I_Quit stopped it; the records are the hits
                                 found until then (VxSearchNotesPage: see there) */
  VX_RESULT_MORE = 16         /* VxSearchNotesPage: the search goes on after this page */
};

/* The start of every result block. */
typedef struct VxResultHeader {
  uint32_t count;      /* records after the header */
  uint32_t bytesUsed;  /* header, records and texts; the block may be larger */
  uint32_t flags;      /* VxResultFlag bits */
  uint32_t recordSize; /* the size of one record: sizeof(VxNoteRecord) or sizeof(VxVerseMark) */
} VxResultHeader;

/* One note. Offsets count bytes from the block's start; a text offset of 0 means no text. */
typedef struct VxNoteRecord {
  char code[VX_CODE_FIELD_SIZE]; /* the set's code, zero-terminated ("ABC") */
  uint16_t firstVerse;           /* the note's first verse (VerseIndex) */
  uint16_t lastVerse;            /* its last verse; firstVerse for a note on one verse */
  uint32_t referenceOffset;      /* its full reference ("Genesis 1:29-3:2"), never cut */
  uint32_t textOffset;           /* its text or the first bytes asked for; 0 when not asked */
  uint32_t textLength;           /* the bytes of text at textOffset, its zero not counted */
  uint32_t noteLength;           /* the length of the whole note text; 0 when no text was asked */
  int32_t matchOffset;           /* a search hit: the byte offset of the first match; else -1 */
  int64_t madeTime;    /* when the note was made, UTC seconds since 1970; 0: not known (below) */
  int64_t changedTime; /* when its text was last changed, likewise; 0: not known */
} VxNoteRecord;

/* One verse of a chapter: how many notes cover it. */
typedef struct VxVerseMark {
  uint16_t verse; /* the verse number in its chapter, 1 on */
  uint16_t notes; /* the notes whose first verse is at or before it and last verse at or after it */
} VxVerseMark;

/* Every note of every open note file (code NULL or "") or of the open set with that code that
   overlaps the passage, in Bible order: by first verse, then last verse, then the order of the
   open files. textBytes 0 reads no text (textOffset 0, noteLength 0); otherwise each record
   carries the first textBytes bytes of its note's text (VX_NOTE_MAX_LENGTH for whole texts; a
   larger number reads as that), cut at a byte, not a character, and noteLength its whole length.
   The summary record is never a note of a passage, nor is a record under a key that names no
   passage (a half that is no verse, or a first verse after the last: only another program can
   store one); neither is ever counted by VxMarksOfChapter or searched by VxSearchNotes. Nor do
   span entries that only another program stores name a note anywhere, in these calls,
   ISTHEREANOTE or GETNOTELIST: an entry under a verse (or chapter) its note does not cover; and
   in these calls an entry whose note record is gone names none either, so the notes found are
   the same whatever textBytes, and each is one GETNOTE finds. Returns the block, or 0 on a
   failure (above). */
VX_EXPORT VxHandle VxNotesOfPassage(const char *passage, const char *code, uint32_t textBytes);

/* The marks of one chapter, for a Bible view: one VxVerseMark per verse of the chapter, in verse
   order (count = the chapter's verses), counting the notes of every open file (code NULL or "") or
   of the set with that code that cover the verse, whole-chapter and whole-book notes included;
   and in the header's flags VX_RESULT_CHAPTER_NOTE when a note is on exactly that chapter and
   VX_RESULT_BOOK_NOTE when one is on exactly its book. Only the low 8 bits of book and chapter
   count. Returns the block, or 0 when book and chapter name no chapter (no box) or on a failure
   (a box, as above). */
VX_EXPORT VxHandle VxMarksOfChapter(uint16_t book, uint16_t chapter, const char *code);

/* VxSearchNotes' flags, and the longest search text. */
enum VxSearchFlag {
  VX_SEARCH_MATCH_CASE = 1, /* letters compare exactly; without it case folds by Unicode's simple
                               case folding, in every script (see "Word search") */
  VX_SEARCH_ALL_WORDS = 2   /* the text is words between blanks, each of which must occur */
};
enum { VX_SEARCH_TEXT_MAX = 255 };
/* Every note of every open file (code NULL or "") or of the set with that code that overlaps the
   passage (NULL or "": the whole canon) and holds the text (at most VX_SEARCH_TEXT_MAX bytes; the
   empty text is in every note, at 0), or with VX_SEARCH_ALL_WORDS each of its words; in Bible
   order, each record's matchOffset the byte offset of the first match (of any of the words), and
   with textBytes as VxNotesOfPassage takes it. The summary record is never searched. Each file is
   read in steps of a few hundred notes, each step one read transaction; between steps, with no
   transaction open, the search asks Should_I_Quit with the code and whole reference of the note
   read last ("ABC:Genesis 1:29-3:2"). A nonzero answer stops it: the block then holds the hits
   found until then and VX_RESULT_STOPPED is set in its flags, which a complete search never sets.
   Returns the block, or 0 on a failure (a box: a search text too long ("The search text <text> is
   longer than 255 bytes."), or as for VxNotesOfPassage). */
VX_EXPORT VxHandle VxSearchNotes(const char *text, const char *passage, const char *code,
                                 uint16_t flags, uint32_t textBytes);

/* Where a paged search stands: a place in the order of VxSearchNotes, which is by first verse, then
   last verse, then the place of the note's file among the open files (0 for the first file
   OPENFILES opened, counting the files of every code). A host sets size and leaves the rest 0 for
   the first page; each page writes the place of its last record there, and the next page goes on
   after it. size lets a later release add fields at the end: the library reads and writes only
   the fields that size covers. */
typedef struct VxSearchPosition {
  uint32_t size;       /* sizeof(VxSearchPosition) as the host was built with; at least 12 */
  uint16_t firstVerse; /* the first verse of the last hit given; 0 before the first page */
  uint16_t lastVerse;  /* its last verse */
  uint32_t file;       /* the place of its file */
} VxSearchPosition;
/* One page of VxSearchNotes: the hits of the same arguments that come after *position in its
   order, at most maxHits of them (0: as many as one block holds), as the same records; then
   *position holds the place of the page's last record (it is left as it was when the page has
   none). Called again with the same arguments and position, page after page, until a page lacks
   VX_RESULT_MORE, it gives exactly the records of one VxSearchNotes call, each once and in its
   order, but never cut: a page that would pass VX_RESULT_BLOCK_MAX ends before the first record
   that does not fit. VX_RESULT_MORE is set when a hit follows the page's last record; VX_RESULT_CUT
   is never set. A NULL position reads as the first page's and receives nothing.
   Cost. A page reads, in each file, the notes from its position to a little past its last hit
   (to know whether another follows, it looks for one hit more), and the keys of the notes that
   reach past the place where it ends; it never reads the rest of the search.
   Changes between pages. Each page is read afresh from its position, in read transactions of its
   own, so a page sees the files as they are when it reads them: a note saved after the position
   (in the search's order) shows on a later page, one saved at or before it does not, and a note
   deleted before its page reads it is not given. No note is ever given twice, and every note that
   holds the text and stays in its file from the first page to the last is given once, on the page
   of its place. Files are known by their place: once OPENFILES has opened another list, the
   places of a position name the files of the new list.
   Stopping. Should_I_Quit is asked as VxSearchNotes asks it, between steps of at most a few
   hundred notes. A nonzero answer ends the page early with VX_RESULT_STOPPED: its records are the
   hits before the place the search had reached in every file, which may be none, *position names
   the last of them, and VX_RESULT_MORE is set unless the search had reached its end. Going on from
   that position loses nothing.
   Returns the block, or 0 on a failure: as VxSearchNotes, and a position whose size is below 12
   ("The search position holds <size> bytes; VxSearchNotesPage needs a VxSearchPosition of at
   least 12."). */
VX_EXPORT VxHandle VxSearchNotesPage(const char *text, const char *passage, const char *code,
                                     uint16_t flags, uint32_t textBytes, uint32_t maxHits,
                                     VxSearchPosition *position);

/* ==== Host services of libvellixdb.so ============================================================
 * They stand in for the window, memory and message-box services the library and its host share. */

/* Windows and messages. A message to a window runs its procedure synchronously, on the caller's
   thread; the procedure may create, destroy and send to windows, its own included. */
typedef VxResult (*VxWindowProc)(void *user, VxWindow window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam);
/* A new window whose messages go to proc with user; 0 when proc is NULL or no handle is left (at
   most 65535 windows at once). */
VX_EXPORT VxWindow VxCreateWindow(VxWindowProc proc, void *user);
/* Forgets the window; a handle that names no window is ignored. A message the window is handling
   runs to its end. Keep the host's window until after CLOSEFILES, which sends the last messages. */
VX_EXPORT void VxDestroyWindow(VxWindow window);
/* The procedure's result; 0 for a handle that names no window. */
VX_EXPORT VxResult VxSendMessage(VxWindow window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam);

/* Global memory blocks, addressed by 16-bit handles (at most 65535 live blocks). A handle that
   names no live block (0, never handed out, or freed) is refused by every call and never used.
   Blocks never move: a block's address is the same for every lock. */
/* A new unlocked block of exactly `bytes` bytes, zero-filled with GMEM_ZEROINIT, filled with 0xA5
   without it; GMEM_MOVEABLE and GMEM_DDESHARE change nothing. 0 when bytes is 0 or above 16 MiB,
   or no memory or handle is left. */
VX_EXPORT VxHandle VxGlobalAlloc(uint16_t flags, uint32_t bytes);
/* The block's address, its lock count raised by one; NULL for a handle that names no live block
   (or when locking fails).
   The address stays valid until the block is freed, which cannot happen while it is locked. */
VX_EXPORT void *VxGlobalLock(VxHandle block);
/* Lowers the lock count by one, never below 0. Nonzero while the block stays locked. */
VX_EXPORT int VxGlobalUnlock(VxHandle block);
/* Frees an unlocked block: 0 on success; a locked block stays and, like a handle that names no
   live block, gives the handle back. */
VX_EXPORT VxHandle VxGlobalFree(VxHandle block);
/* The size asked for at allocation; 0 for a handle that names no live block. */
VX_EXPORT uint32_t VxGlobalSize(VxHandle block);

/* Message boxes. The library calls the handler where it would show a modal box, with the box's
   owner window, zero-terminated text and caption (copies that live for the call) and type
   (MB_OK); the handler's result is the box's result. With no handler set (or NULL), "caption:
   text" and a line end go to standard error and the result is IDOK. The handler and user are kept
   until the next call; a handler may set another one or show a box itself. */
typedef int (*VxMessageBoxHandler)(void *user, VxWindow owner, const char *text,
                                   const char *caption, unsigned type);
VX_EXPORT void VxSetMessageBoxHandler(VxMessageBoxHandler handler, void *user);

/* Fault injection, for tests of the failure paths: after `calls` further successful calls of the
   named service, the next one fails once; a negative count disarms it. */
enum { VX_FAULT_GLOBAL_ALLOC = 1, VX_FAULT_GLOBAL_LOCK = 2 };
VX_EXPORT void VxFailAfter(int fault, int calls);

/* The library's version, VX_VERSION of the header it was built from ("0.1.0"), in a static text
   that lives as long as the library. */
VX_EXPORT const char *VxVersion(void);
/* The same as VX_VERSION_NUMBER: major * 1000000 + minor * 1000 + patch. */
VX_EXPORT uint32_t VxVersionNumber(void);

/* ==== libvellixui.so =============================================================================
 * libvellixdb.so loads it (it finds it beside itself); a host that sets a quit handler links it
 * too. */

/* What FINDTEXT asks while it searches: nonzero stops the search. progress is the result text of
   the note just passed ("MIN:Genesis 1:1-5"). Without a handler, 0. */
VX_EXPORT uint16_t Should_I_Quit(const char *progress);
typedef uint16_t (*VxQuitHandler)(void *user, const char *progress);
/* Sets who answers Should_I_Quit, with user; NULL: never stop. The handler runs inside FINDTEXT:
   see "Threads and re-entrancy" for what it may call. */
VX_EXPORT void VxSetQuitHandler(VxQuitHandler handler, void *user);

/* ==== Note sets ==================================================================================
 * The note sets as the library holds them, and a new set made and listed in one step. A host that
 * shares its configuration file with other programs (vellix, another host of the same notes) edits
 * NotesToView only under the configuration's lock: an advisory flock() on the file <config>.lock
 * beside it (beside the file a symbolic link leads to), which every writer of ours takes to read
 * and replace the file; INITDATABASE takes it too when it removes vanished names. */

/* VxNoteSetRecord.state. */
enum VxNoteSetState {
  VX_SET_OPEN = 1,       /* opened by OPENFILES: requests with its code reach it (see the flags) */
  VX_SET_NOT_OPENED = 2, /* listed in NotesToView and its file is there, but it is not open: it was
                            listed after OPENFILES ran (OPENFILES opens it) */
  VX_SET_MISSING = 3,    /* listed, but its file is not there (INITDATABASE would unlist it) */
  VX_SET_REFUSED = 4     /* listed under a name that is refused (see "Note files"): never opened */
};
/* VxNoteSetRecord.flags. */
enum VxNoteSetFlag {
  VX_SET_READ_ONLY = 1,   /* this process may not write its file or its folder: writes to it fail */
  VX_SET_CODE_TAKEN = 2,  /* an open set before it has the same code: no request reaches it */
  VX_SET_NO_CODE = 4,     /* open without a code (no summary record, or one that could not be
                             read): no request reaches it */
  VX_SET_OWN = 8,         /* open with summaryFlag 0: a set of the user's own (GETUSERNOTESETS) */
  VX_SET_NOT_COUNTED = 16 /* VX_SETS_COUNT_NOTES was asked but the file could not be read (a box
                             said why, unless the host's slot keeps it closed): noteCount is 0 */
};
/* VxNoteSets' options. */
enum VxNoteSetsOption {
  VX_SETS_COUNT_NOTES = 1 /* count each open set's notes: its file is activated and read */
};
/* One note set. Offsets count bytes from the block's start. */
typedef struct VxNoteSetRecord {
  char code[VX_CODE_FIELD_SIZE]; /* its code as OPENFILES read it, zero-terminated; "" when it has
                                    none or is not open */
  uint32_t nameOffset;           /* its name as NotesToView lists it (or its file's name) */
  uint32_t pathOffset;           /* its file's full path; "" for a refused name */
  uint32_t noteCount;            /* its notes (the summary not counted) with VX_SETS_COUNT_NOTES,
                                    else 0 */
  uint16_t state;                /* a VxNoteSetState */
  uint16_t flags;                /* VxNoteSetFlag bits */
} VxNoteSetRecord;

/* The note sets: first every open one, in the order of the open files (the places of
   VxSearchPosition.file; a set unlisted since OPENFILES stays open until the files are opened
   again), then each name of NotesToView as the configuration file lists it now that no open set
   stands for, in list order (VX_SET_NOT_OPENED, VX_SET_MISSING or VX_SET_REFUSED). A result block
   as the passage calls give (see "Passages": a VxResultHeader, header.count records of
   header.recordSize bytes, step by recordSize, since later releases may append fields, then the
   texts), with VX_RESULT_CUT set should the records not fit VX_RESULT_BLOCK_MAX. Without
   VX_SETS_COUNT_NOTES it reads the configuration file and no note file (the states and
   VX_SET_READ_ONLY come from the file system); with it, each open set is activated
   (MSG_ACTIVATE_FILE) and its notes counted in one read transaction. Before INITDATABASE there are
   no records; between INITDATABASE and OPENFILES every listed name is VX_SET_NOT_OPENED (or
   missing or refused). Returns the block, or 0 when it cannot be had ("GlobalAlloc
   Error in VxNoteSets", "GlobalLock Error in VxNoteSets") or memory runs out ("Memory Allocation
   Error in VxNoteSets"). */
VX_EXPORT VxHandle VxNoteSets(uint32_t options);

/* What VxCreateNoteSet did. */
enum VxSetCreation {
  VX_SET_NOT_MADE = 0, /* nothing was made or listed; a box said why */
  VX_SET_MADE = 1,     /* a new note file was made and listed */
  VX_SET_LISTED = 2    /* the notes folder held an unlisted note set of that name (a create that
                          was stopped between making its file and listing it leaves one): it was
                          listed as it is, its notes and code kept */
};
/* Makes the note set `name`: its file in the notes folder, with the summary "^^~" code
   "~@@<0<>0>" (a set of the user's own) written in the transaction that makes its tables, and its
   name appended to NotesToView, both under the configuration's lock, so that two hosts making
   sets at once neither make one file twice nor lose a name from the list. code is three ASCII
   letters or digits, upper-cased ("st1" gives ST1); NULL or "" gives one from the name that no open
   set has, compared without case: its first three letters or digits upper-cased ("Sermons" SER),
   else its first two with a later one, its first with two later ones, its first two with a digit,
   else S01 to S99. A file of that name left empty (a create killed before the file's first
   commit) is taken for none and made anew; a file that holds a note set with a code is listed as
   it is (VX_SET_LISTED; code is not used then). codeOut, when not NULL, receives
   VX_CODE_FIELD_SIZE bytes: the set's code, zero-terminated, on success. The set is not opened:
   INITDATABASE and OPENFILES open it with the others. The host receives the file's three messages
   within the call, and any box comes while the lock is held (another writer waits for it at most
   10 s). Needs INITDATABASE first. Refused with a box (caption "Error"), VX_SET_NOT_MADE and
   nothing changed: a name the notes folder refuses (the boxes of "Note files"); a name NotesToView
   cannot hold ("The note set name <name> cannot be listed in NotesToView: it holds a comma, which
   separates the names." or "...it holds a line end." or "...it starts or ends with a blank, which a
   read of the list drops.", each followed by " Nothing was made."); a code of another form ("The
   note-file code <code> is refused: a new note set's code is three letters or digits (A-Z, 0-9).
   Nothing was made.") or an open set's ("The note-file code <code> is the code of an open note set
   already. Nothing was made."); a configuration file that is gone ("The configuration file <path>
   is not there; nothing was made."); a name listed already ("The note set <name> is listed in
   NotesToView already; nothing was made."); a file of that name that is no note set with a code
   ("The notes folder holds a file <name> that is no note set with a code; nothing was made or
   listed.", after its "DB Open error!" when it is no note file); one another program makes
   meanwhile ("Another program made a file <name> in the notes folder meanwhile; nothing was made or
   listed."); a lock that cannot be had ("The note set <name> was not made: the configuration file's
   lock could not be had: <why>"). A list that cannot be written after the file was made gives "The
   note set <name> was made, but could not be listed in the configuration file: <why>" and
   VX_SET_NOT_MADE: the file stays, and the next call for the name lists it. Memory that runs out:
   "Memory Allocation Error in VxCreateNoteSet". */
VX_EXPORT uint16_t VxCreateNoteSet(const char *name, const char *code, char *codeOut);

/* ==== Note history ===============================================================================
 * Every change of a note's text through this library (SAVENOTE, DELETENOTE, VxSaveNoteIf,
 * VxDeleteNoteIf, VxSaveNotes, VxRestoreNote) keeps the text it replaces or removes in the note
 * file, with the time of the change (UTC) and its kind, in the same transaction as the change: a
 * crash or a power loss leaves both or neither. A save of the text the note holds changes nothing
 * and keeps nothing. Nothing is ever forgotten unless VxForgetHistory is called. The summary
 * record keeps no history.
 *
 * Times are seconds since 1970-01-01 00:00 UTC. A time of 0 is one the history does not tell: the
 * text was written by a program that keeps no history (an earlier release, the sqlite3 shell), or
 * before the file kept any. Such a write leaves no entry, so the text it replaced is not among the
 * versions; every other version still is. VxNoteRecord.madeTime is the time of the change that
 * made the note after its last delete, and changedTime that of its latest change; each is 0 when
 * that change is not in the history (changedTime also when another program wrote the note
 * since). A note file made by an earlier release keeps history from its first write here on. */

/* The kinds of change. */
enum VxChangeKind {
  VX_KIND_UNKNOWN = 0,  /* the history does not tell (time 0) */
  VX_KIND_MADE = 1,     /* a note saved where there was none */
  VX_KIND_REPLACED = 2, /* a text saved over the note's */
  VX_KIND_DELETED = 3,  /* the note deleted */
  VX_KIND_RESTORED = 4  /* a version saved again by VxRestoreNote */
};

/* One version of a note in a VxNoteVersions block. */
typedef struct VxNoteVersion {
  int64_t version;     /* what VxRestoreNote takes for this text; 0: the text the note holds now */
  int64_t time;        /* when the change that made this text was made; 0: not known */
  uint32_t kind;       /* that change's VxChangeKind; VX_KIND_UNKNOWN when time is 0 */
  uint32_t textOffset; /* the text (from the block's start), zero-terminated */
  uint32_t textLength; /* its bytes, the zero not counted */
  uint32_t reserved;   /* 0 */
} VxNoteVersion;

/* The versions of the note the request names (as GETNOTE takes it), newest first, in a result
   block (VxResultHeader, then count records of recordSize bytes, then the texts) that is the
   caller's to free. The first is the text the note holds now (version 0), when it has one. A
   delete is a version of kind VX_KIND_DELETED whose text is the one it removed (its version
   restores it); the version before it holds that text too. A text whose change the history lacks
   has time 0 and kind VX_KIND_UNKNOWN. Reads the entries of that note only: the cost is what its
   history holds, not what the file holds. A note without a history and without a text gives a
   block with no records; so does a code that names no open file, or a reference that names no
   passage. 0 on a failure (a box, as for VxNotesOfPassage: the request cannot be split, the file
   fails a read, memory runs out). */
VX_EXPORT VxHandle VxNoteVersions(const char *request);

/* One deleted note in a VxDeletedNotes block. */
typedef struct VxDeletedNote {
  char code[VX_CODE_FIELD_SIZE]; /* the set's code, zero-terminated */
  uint16_t firstVerse;           /* the note's first verse (VerseIndex) */
  uint16_t lastVerse;            /* its last verse */
  uint32_t referenceOffset;      /* its full reference, zero-terminated */
  int64_t version;               /* what VxRestoreNote takes to bring the note back */
  int64_t time;                  /* when it was deleted */
  uint32_t textOffset;           /* the text it held, zero-terminated */
  uint32_t textLength;           /* its bytes, the zero not counted */
} VxDeletedNote;

/* The trash: the notes of every open file (code NULL or "") or of the open set with that code
   that were deleted through this library and have not been saved again, newest delete first, in
   a result block as above. A code that names no open set gives no records. 0 on a failure, as
   above. */
VX_EXPORT VxHandle VxDeletedNotes(const char *code);

/* Saves again the text that version (from VxNoteVersions or VxDeletedNotes) holds as the note the
   request names, but only if the note is still `expected` (as VxSaveNoteIf takes it: NULL when
   the caller found no note, as for a deleted one), tested and written in one write transaction
   with the change's own history entry (kind VX_KIND_RESTORED). VX_CHANGE_SAVED when stored (also
   when the note held that text already: nothing is written), VX_CHANGE_CHANGED_MEANWHILE when
   the note is not what the caller read (nothing is written), VX_CHANGE_FAILED with a box when
   the version is not one of this note's that holds a text ("The version <n> of <reference> is
   not in its history."), or as for VxSaveNoteIf. */
VX_EXPORT uint16_t VxRestoreNote(const char *request, int64_t version, const char *expected);

/* Forgets history of every open file (code NULL or "") or of the open set with that code, in one
   write transaction per file: the entries older than `before` (a time as above; 0: none for that
   reason), and each note's entries beyond its newest `keep` (0: none for that reason). The notes
   themselves are never touched; a deleted note whose delete is forgotten leaves the trash for
   good. Returns the number of entries forgotten, or -1 when a file failed (a box; that file is
   left as it was, the files before it keep what they forgot). */
VX_EXPORT int64_t VxForgetHistory(const char *code, int64_t before, uint32_t keep);
/* ==== The marks of a chapter, set by set ====================================================== */

/* One verse of a chapter in one open note file: how many of the file's notes cover it. */
typedef struct VxSetVerseMark {
  char code[VX_CODE_FIELD_SIZE]; /* the file's set code, zero-terminated ("ABC") */
  uint32_t file;  /* the place of the file among the open files, as VxSearchPosition counts it */
  uint16_t verse; /* the verse number in its chapter, 1 on */
  uint16_t notes; /* the file's notes whose first verse is at or before it and last at or after */
} VxSetVerseMark;
/* VxMarksOfChapter with the set of each mark: for every open file (code NULL or "") or every open
   file with that code, in the order of the open files, one VxSetVerseMark for each verse of the
   chapter that a note of the file covers, in verse order; verses no note of a file covers have no
   record of that file, so count is at most the chapter's verses times the files. Two files of one
   code are told apart by `file`. The flags, the counting (whole-chapter and whole-book notes
   cover every verse), the arguments, the reading (one read transaction per file) and the failures
   are those of VxMarksOfChapter; its boxes name "VxMarksOfChapterBySet". Summed over the files,
   the marks of a verse are VxMarksOfChapter's. Returns the block, or 0 when book and chapter name
   no chapter (no box) or on a failure (a box). */
VX_EXPORT VxHandle VxMarksOfChapterBySet(uint16_t book, uint16_t chapter, const char *code);
/* ==== Word search ================================================================================
 * Whole words of the notes, found through the word index each note file keeps (an FTS5 index
 * beside the notes, written in the same transaction as every change of a note text, so it is never
 * behind them; see docs/file-format.md). Reads only, as the passage calls do.
 *
 * A query is words between blanks, each of which a hit must hold (VX_WORDS_ANY: at least one):
 *   grace              the word "grace", in any case ("Grace", "GRACE")
 *   work*              a word that begins with "work" ("work", "works", "workmanship")
 *   "in the beginning" the words next to each other in that order; "in the beg*" ends in a prefix
 *   -law or NOT law    no hit holds "law"; a query needs at least one word that is not excluded
 * A word is a run of letters, digits and marks (the points of Hebrew, the vowel signs of Tamil):
 * other characters (punctuation, blanks) part words, so "don't" is the phrase "don t". Words
 * compare under Unicode case folding, the same for every script with case ("Μακάριος" is
 * "μακάριος", "ÄGYPTEN" is "ägypten"), and in their canonical decomposition ("é" typed as one
 * character or as "e" and U+0301 is the same). A note text that is not valid UTF-8 is read as
 * Windows-1252 (Latin-1), so a Latin-1 "Ägypten" is found by "ägypten"; offsets still count the
 * bytes as stored.
 *
 * VxSearchNotes and VxSearchNotesPage without VX_SEARCH_MATCH_CASE fold case by the same Unicode
 * folding (not A-Z alone), the note and its search text each read as above, so that both searches
 * agree on what ignoring case means; their match offsets still count the note's bytes. A text of
 * ASCII alone folds as before. FINDTEXT folds A-Z alone, as described above.
 *
 * Diacritics are kept by default: "schon" does not find "schön", "año" not "ano", and in Hebrew
 * and Greek the points and accents that tell words apart stay. VX_WORDS_FOLD_DIACRITICS folds
 * them: the combining marks of Latin, Greek and Cyrillic, the points and cantillation of Hebrew
 * and the vowel marks of Arabic are left out on both sides ("μακαριος" finds "μακάριος",
 * "בראשית" finds "בְּרֵאשִׁית"). The vowel signs and viramas of Indic scripts such as Tamil are
 * part of the word and never folded. Folding merges distinct words, which is why it is asked for,
 * not given.
 *
 * A query that cannot be read fails with a box that says what is wrong, caption "Error":
 *   "The word search <query> holds no word."
 *   "The word search <query> has a quote that is not closed: a phrase is written "like this"."
 *   "The word search <query> has a * that does not end a word: a prefix is written work*."
 *   "The word search <query> excludes words only: it needs a word to find."
 *   "The word search <query> ends in NOT: NOT is followed by the word it excludes."
 *   "The word search <query> has <word>, which holds no letter or digit."
 *   "The word search <query> is longer than 255 bytes."
 * and as VxSearchNotes, when a file fails a read ("The notes could not be read: <why>", also when
 * the SQLite library in use was built without FTS5, which the word search needs), or with
 * "The word search position holds <size> bytes; VxSearchWords needs a VxWordPosition of at least
 * 24.", or the block cannot be had ("GlobalAlloc Error in VxSearchWords", "GlobalLock Error in
 * VxSearchWords"), or memory runs out ("Memory Allocation Error in VxSearchWords"). */
enum VxWordFlag {
  VX_WORDS_ANY = 1,             /* a note holding any of the words is a hit, not only every one */
  VX_WORDS_FOLD_DIACRITICS = 2, /* diacritics fold, as above */
  VX_WORDS_RANKED = 4 /* best first by bm25, ties in Bible order; without it Bible order */
};

/* Where a paged word search stands: the place of the last hit given, in the search's order. A host
   sets size and leaves the rest 0 for the first page. */
typedef struct VxWordPosition {
  uint32_t size;       /* sizeof(VxWordPosition) as the host was built with; at least 24 */
  uint16_t firstVerse; /* the first verse of the last hit given; 0 before the first page */
  uint16_t lastVerse;  /* its last verse */
  uint32_t file;       /* the place of its file among the open files, as in VxSearchPosition */
  uint32_t given;      /* the hits given so far by the pages before, 0 for the first */
  double score;        /* VX_WORDS_RANKED: the score of the last hit given */
} VxWordPosition;

/* One match in a note: a byte offset into the note's whole text and a length in bytes. */
typedef struct VxWordMatch {
  uint32_t offset;
  uint32_t length;
} VxWordMatch;

/* One hit of VxSearchWords. */
typedef struct VxWordHit {
  VxNoteRecord note;      /* as VxSearchNotes gives it; matchOffset the first match's offset */
  uint32_t matchesOffset; /* from the block's start: matchCount VxWordMatch, by offset, disjoint */
  uint32_t matchCount;    /* every match in the whole text, also past the textBytes given */
  double score;           /* VX_WORDS_RANKED: the note's bm25 score in its file, lower is a
                             better match; 0 in Bible order */
} VxWordHit;

/* The notes of every open file (code NULL or "") or of the set with that code that overlap the
   passage (NULL or "": the whole canon) and whose text matches the query (above), in Bible order
   (by first verse, then last verse, then the file's place among the open files) or with
   VX_WORDS_RANKED best first (by score, then that order); a block of a VxResultHeader and one
   VxWordHit per hit (recordSize sizeof(VxWordHit)), each with the byte offset and length of every
   match in its note and, with textBytes as VxNotesOfPassage takes it, its text. The summary
   record and keys that name no passage are never searched.
   Pages. The hits after *position in the order, at most maxHits of them (0: as many as one block
   holds); *position then holds the place of the page's last hit and the count given, and
   VX_RESULT_MORE is set when another hit follows. Called again with the same arguments and
   position until a page lacks VX_RESULT_MORE, it gives every hit once, in order, as long as the
   files do not change between pages; a note saved between pages shows on a later page when its
   place is after the position. In ranked order a change between pages may also move the scores of
   other notes (bm25 weighs each word by how many notes hold it), so a hit may then be given twice
   or not at all. A NULL position reads as the first page's and receives nothing.
   Cost. Each file answers from its word index: the work grows with the notes that hold the words,
   not with the notes of the file, and an absent word costs a lookup in each file. A file whose
   index is missing or behind (made by an earlier release, written by another program) has it built
   first, once, in a write transaction of its own; one that cannot be written then (read-only, or
   locked) is indexed afresh for the search in memory, which reads all its notes, and is kept so
   until the file changes.
   Returns the block, or 0 on a failure (above). */
VX_EXPORT VxHandle VxSearchWords(const char *query, const char *passage, const char *code,
                                 uint16_t flags, uint32_t textBytes, uint32_t maxHits,
                                 VxWordPosition *position);
/* ==== Snapshots of note files ===================================================================
 * A snapshot is a whole copy of one note file, consistent as of one committed state, taken while
 * other processes (this library's and any other program's) go on reading and writing the file;
 * it is a note file itself and opens as one. The copy is made through SQLite's online backup,
 * never by copying the bytes of the live file, and a snapshot is put back the same way, into the
 * note file in place, so a process that keeps the file open simply sees one more change.
 *
 * fileName names a note file of the notes folder as the configuration lists it (refused with a
 * box as OPENFILES refuses a name), open or not; the file must exist, and neither call creates
 * it. Both need INITDATABASE first, for the folder. snapshotPath is a path of the file system
 * (relative to the working folder, or absolute); NULL or "" is refused with a box. A failure
 * shows one box (caption the note file's path, or "Error" for a refused argument) that names the
 * file and what failed, and returns VX_FAILED; nothing is lost: the note file is as it was, and
 * no snapshot is left that looks complete. Running out of memory shows "Memory Allocation Error
 * in VxSnapshotNoteFile" (or "...in VxRestoreNoteFile"). */

/* Copies the note file fileName into a new file at snapshotPath, which must not exist (something
   there is never replaced: box "cannot make the snapshot <path>: something exists at that
   path"). The note file is only read, a few hundred pages at a time, so its writers are held up
   for no longer than one such step; a write by another process between two steps starts the copy
   over, and after a few such starts the rest is copied at once, in the file's turn among this
   library's writers, which then wait for it as for one of their own. The copy is written into a
   hidden file beside snapshotPath ("." + its name + ".partial-" and six characters), with
   permissions 0600, synced, checked to be a note file, renamed to snapshotPath, and the folder
   synced: a snapshot that fails, or whose process is killed or loses power, leaves nothing at
   snapshotPath (at most that hidden file, which a host never takes for a snapshot and may
   remove); one that returned VX_DONE survives a power loss. A note file locked by another
   program past the busy timeout fails with "cannot read <path>: database is locked". VX_DONE or
   VX_FAILED. */
VX_EXPORT uint16_t VxSnapshotNoteFile(const char *fileName, const char *snapshotPath);
/* Replaces what the note file fileName holds with what the note file at snapshotPath holds, in one
   write transaction of the note file, journaled and synced as every note write is: a crash or a
   power loss leaves it as it was or as the snapshot, never a mix. The transaction begins in its
   turn among this library's writers of the file, waiting as a save does, so no other process's
   save is half-way through it, and a conditional save that read a note before sees the change.
   The snapshot is only read, and must be a whole note file of a schema this library reads (else
   a box, and nothing is written); so must the note file. Open files of this process keep the code
   and summaryFlag read when they were opened until the files are opened again; their next reads
   read the restored notes. To make a restore undoable, take a snapshot of the note file first.
   A failure shows "cannot restore <path>: " and SQLite's reason. VX_DONE or VX_FAILED. */
VX_EXPORT uint16_t VxRestoreNoteFile(const char *fileName, const char *snapshotPath);

/* ==== Notes saved with their dates ===============================================================
 * A note brought from elsewhere (an export of another note file) keeps when it was made and last
 * changed: its save writes those times into the history entries it makes, in the same write
 * transaction, so VxNoteRecord.madeTime and changedTime and VxNoteVersions give them afterwards.
 * Every rule of "Note history" holds: a save of the text the note holds records nothing (its
 * dates stay its own), a crash or a power loss leaves the note with its entries or neither. */

/* One note of a batch for VxSaveDatedNotes: a request and a text as SAVENOTE takes them, and its
   times in seconds since 1970-01-01 00:00 UTC. */
typedef struct VxDatedNoteToSave {
  const char *request;
  const char *text;
  int64_t madeTime;    /* when the note was made; 0: by this save, at changedTime */
  int64_t changedTime; /* when its text was last changed; 0: now, the time of the call */
} VxDatedNoteToSave;
/* VxSaveNotes, each note's change kept at the note's own times. The checks are VxSaveNotes',
   with its boxes, and then, after the text's length, the note's times: a time below 0 or after
   9999-12-31 23:59:59 UTC (253402300799) refuses the whole batch with "Note <n> of the batch: the
   time <time> is no time from 1970 to 9999 in seconds since 1970-01-01 UTC; no note was saved.",
   and a madeTime after the changedTime (0 read as now) with "Note <n> of the batch was made at
   <made>, after it was changed at <changed>; no note was saved." (caption "Error", nothing
   written). A changedTime of 0 is one time for the whole call.
   What each saved note keeps, in its file's one transaction:
   - a note the passage has none of, madeTime 0 or equal to changedTime: one entry, VX_KIND_MADE
     at changedTime (as SAVENOTE keeps one at now);
   - the same with madeTime before changedTime: two entries, VX_KIND_MADE at madeTime, then
     VX_KIND_REPLACED at changedTime; the texts between are not known, so its only version is
     the text saved (time changedTime, kind VX_KIND_REPLACED), and its madeTime and changedTime
     read as given;
   - a note over another text on the passage: one entry, VX_KIND_REPLACED at changedTime, which
     keeps the text replaced (a version, as ever); the note keeps the made time its history gives,
     madeTime is not used;
   - a note whose text the passage holds already: nothing.
   Versions come newest change first, whatever their times say, so a changedTime before the
   note's latest change puts an earlier time above a later one. Returns the number of notes
   saved, as VxSaveNotes; memory that runs out: "Memory Allocation Error in VxSaveDatedNotes". */
VX_EXPORT uint32_t VxSaveDatedNotes(const VxDatedNoteToSave *notes, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* VELLIXDB_VELLIXDB_H */
