/* vellixdb: scripture references and a database of notes on verses and passages.
 *
 * This is the only header a host includes. It declares the C interface of libvellixdb.so and of its
 * companion libvellixui.so.
 *
 * Conventions that hold for every function below:
 * - Widths are those of the original 16-bit interface: book, chapter, verse and width arguments are
 *   16-bit, and where a function says "low 8 bits" only those count (book 257 reads as book 1).
 * - Texts are zero-terminated 8-bit strings. A NULL text argument reads as the empty text; a NULL
 *   output buffer receives nothing.
 * - GET_BOOK and GET_RANGE_ABBREV write no terminating zero after the characters they copy: the
 * caller passes a zero-filled buffer of more than `width` bytes.
 * - GETREFTEXT returns a pointer to a static buffer of the library that holds at most 20 characters
 *   and a zero; it stays valid until the next call of GETREFTEXT.
 * - Larger results come in global memory blocks (VxHandle): the block belongs to the caller once
 *   returned; read it with VxGlobalLock/VxGlobalUnlock and release it with VxGlobalFree.
 * - The notes family reports failures itself through message boxes (VxSetMessageBoxHandler).
 * - Every call runs on the caller's thread. The library starts no threads, takes no locks and is
 * not re-entrant: call it from one thread at a time. Window messages are delivered synchronously,
 * so a host's window procedure runs inside the library call that sent the message.
 */
#ifndef VELLIXDB_VELLIXDB_H
#define VELLIXDB_VELLIXDB_H

#include <stdint.h>

#if defined(VX_BUILDING_LIBRARY)
#define VX_EXPORT __attribute__((visibility("default")))
#else
#define VX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t VxHandle; /* a global memory block; 0 = none */
typedef uint16_t VxWindow; /* a window; 0 = none */
typedef intptr_t VxResult; /* the result of a window message; wide enough for a pointer */

typedef struct VerseRefRecord {
  uint16_t book, chapter, verse;
} VerseRefRecord; /* GETREFTEXT */

typedef struct NoteQueryRecord {
  uint16_t lead, book, chapter, verse;
} NoteQueryRecord; /* ISTHEREANOTE, GETNOTELIST */

enum { MSG_REGISTER_FILE = 1397, MSG_RELEASE_FILE = 1398, MSG_ACTIVATE_FILE = 1399 };
enum { ST_Open = 1 }; /* byte 2 (offset 2) of the host's slot while the file's database is open */
enum { GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000 };
enum { IDOK = 1, MB_OK = 0 };

/* ---- Scripture family ------------------------------------------------------------------------ */

/* Chapters of a book (low 8 bits: 1 Genesis .. 66 Revelation); 0 for any other book. */
VX_EXPORT uint16_t NUMOFCHAPTERS(uint16_t book);
/* Verses of a chapter (low 8 bits of each argument); 0 when the book or chapter does not exist. */
VX_EXPORT uint16_t NUMOFVERSES(uint16_t book, uint16_t chapter);
/* Copies the form of a book's name chosen for `width` (its low 8 bits), at most `width` characters,
   without a terminating zero; writes nothing for a book outside 1..66. */
VX_EXPORT void GET_BOOK(char *buffer, uint16_t width, uint16_t book);
/* Normalises the reference `ref` and fits it to `width` (its low 8 bits); copies at most `width`
   characters without a terminating zero. A reference that names no passage stores one zero byte. */
VX_EXPORT void GET_RANGE_ABBREV(char *out, uint16_t width, const char *ref);
/* The text of one verse, at most 20 characters, in a static buffer; empty when the verse does not
   exist. Valid until the next call. */
VX_EXPORT const char *GETREFTEXT(const VerseRefRecord *rec);
/* The book (1..66) of the first verse of `ref`; 0 when it names no passage. */
VX_EXPORT uint16_t BOOKNUM(const char *ref);
/* Book, chapter and verse of the first verse and chapter and verse of the last verse of `ref`; all
   five 0 when it names no passage. Returns *endVerse. A NULL output pointer is skipped. */
VX_EXPORT uint16_t GET_RANGE_VALUES(const char *ref, uint16_t *book, uint16_t *startChapter,
                                    uint16_t *startVerse, uint16_t *endChapter, uint16_t *endVerse);

/* ---- Notes family ---------------------------------------------------------------------------- */

VX_EXPORT uint16_t INITDATABASE(const char *configPath, VxWindow host);
VX_EXPORT uint16_t OPENFILES(VxWindow host);
VX_EXPORT uint16_t CLOSEFILES(uint16_t unused);
VX_EXPORT uint16_t
CLOSE_FILE(void *file); /* the pointer the host received with MSG_REGISTER_FILE */
VX_EXPORT uint16_t CREATNOTEFILE(char *fileName); /* upper-cases the caller's buffer in place */
VX_EXPORT VxHandle GETNOTE(const char *request, uint16_t *zeroOut, uint16_t *flagOut);
VX_EXPORT uint16_t SAVENOTE(const char *request, const char *text);
VX_EXPORT uint16_t DELETENOTE(const char *request);
VX_EXPORT void SAVESUMMARYINFO(const char *fileName, VxHandle text);
VX_EXPORT VxHandle GETSUMMARY(const char *fileName);
VX_EXPORT uint16_t ISTHEREANOTE(const NoteQueryRecord *ref, uint16_t flag);
VX_EXPORT VxHandle GETNOTELIST(const NoteQueryRecord *ref);
VX_EXPORT VxHandle GETUSERNOTESETS(void);
VX_EXPORT int16_t FINDTEXT(const char *search, char *noteRef, uint16_t mode,
                           uint16_t matchCase); /* -1 none, -2 stopped */
/* The library's exit procedure: does nothing of its own and returns 1. */
VX_EXPORT int16_t WEP(int16_t exitType);

/* ---- Host services of libvellixdb.so --------------------------------------------------------- */

/* Windows and messages. A message to a window runs its procedure synchronously, on the caller's
   thread. */
typedef VxResult (*VxWindowProc)(void *user, VxWindow window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam);
VX_EXPORT VxWindow VxCreateWindow(VxWindowProc proc, void *user); /* 0 when none is left */
VX_EXPORT void VxDestroyWindow(VxWindow window);
VX_EXPORT VxResult VxSendMessage(VxWindow window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam); /* 0 for no such window */

/* Global memory blocks, addressed by 16-bit handles. */
VX_EXPORT VxHandle VxGlobalAlloc(uint16_t flags, uint32_t bytes); /* 0 on failure */
VX_EXPORT void *VxGlobalLock(VxHandle block);    /* NULL for a handle that names no live block */
VX_EXPORT int VxGlobalUnlock(VxHandle block);    /* nonzero while the block stays locked */
VX_EXPORT VxHandle VxGlobalFree(VxHandle block); /* 0 on success, the handle on failure */
VX_EXPORT uint32_t VxGlobalSize(VxHandle block); /* 0 for a handle that names no live block */

/* Message boxes. The library calls the handler where it would show a modal box; the handler's
   result is the box's result. With no handler set (or NULL), "caption: text" goes to standard
   error and the result is IDOK. */
typedef int (*VxMessageBoxHandler)(void *user, VxWindow owner, const char *text,
                                   const char *caption, unsigned type);
VX_EXPORT void VxSetMessageBoxHandler(VxMessageBoxHandler handler, void *user);

/* Fault injection, for tests of the failure paths: after `calls` further successful calls of the
   named service, the next one fails once; a negative count disarms it. */
enum { VX_FAULT_GLOBAL_ALLOC = 1, VX_FAULT_GLOBAL_LOCK = 2 };
VX_EXPORT void VxFailAfter(int fault, int calls);

/* ---- libvellixui.so -------------------------------------------------------------------------- */

/* Nonzero asks a running search to stop. */
VX_EXPORT uint16_t Should_I_Quit(const char *progress);
typedef uint16_t (*VxQuitHandler)(void *user, const char *progress);
/* Sets who answers Should_I_Quit; NULL: never stop. */
VX_EXPORT void VxSetQuitHandler(VxQuitHandler handler, void *user);

#ifdef __cplusplus
}
#endif

#endif /* VELLIXDB_VELLIXDB_H */
