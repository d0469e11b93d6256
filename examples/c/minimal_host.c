/* A complete minimal host of the notes database: opens the user's notes (making the configuration
   and a note set on the first run), saves two notes only where they are still as it read them,
   lists the notes of a verse and the marks of a chapter, searches all note sets a page at a time
   with a quit handler, lists the note sets, and closes. The described calls GETNOTELIST and
   GETUSERNOTESETS answer last, as a host written for them asks.
   Usage: minimal_host HOME, a folder it may write to.
   Build: cc minimal_host.c $(pkg-config --cflags --libs vellixdb) -o minimal_host */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <vellixdb/vellixdb.h>

/* The window procedure: one VxHostSlot for every note file the library registers. */
static VxResult HostProc(void *user, VxWindow window, uint16_t message, uint16_t wParam,
                         intptr_t lParam) {
  VxHostSlot *slot = (VxHostSlot *)lParam;
  (void)user, (void)window, (void)wParam;
  if (message == MSG_REGISTER_FILE) {
    slot = (VxHostSlot *)calloc(1, sizeof *slot); /* state 0: not open */
    if (slot != NULL) slot->file = (void *)lParam;
    return (VxResult)slot;
  }
  if (slot != NULL && message == MSG_ACTIVATE_FILE) slot->state = ST_Open; /* opened after this */
  if (slot != NULL && message == MSG_RELEASE_FILE) {
    if (slot->state == ST_Open) CLOSE_FILE(slot->file);
    free(slot);
  }
  return 0;
}

static int ShowBox(void *user, VxWindow owner, const char *text, const char *caption,
                   unsigned type) {
  (void)user, (void)owner, (void)type;
  fprintf(stderr, "box: %s: %s\n", caption, text);
  return IDOK;
}

/* Asked while a search passes over notes; nonzero stops the search: a host answers so when its
   user cancels. */
static uint16_t KeepSearching(void *user, const char *progress) {
  (void)user, (void)progress;
  return 0;
}

/* A result block of the passage and set calls, locked: its header and its records, which are
   stepped by header.recordSize (a later library may append fields to a record). */
typedef struct Block {
  VxHandle handle;
  const char *base;
  VxResultHeader header;
} Block;

static int LockBlock(Block *block, VxHandle handle) {
  block->handle = handle;
  block->base = handle != 0 ? (const char *)VxGlobalLock(handle) : NULL;
  if (block->base == NULL) return 0;
  memcpy(&block->header, block->base, sizeof block->header);
  return 1;
}
static const void *Record(const Block *block, uint32_t i) {
  return block->base + sizeof(VxResultHeader) + (size_t)i * block->header.recordSize;
}
static void FreeBlock(Block *block) {
  VxGlobalUnlock(block->handle);
  VxGlobalFree(block->handle);
}

/* Saves text as the note of request only if the note is still what this host read (none, or its
   text): the test and the write are one transaction, so no other program's save is lost. */
static int SaveIfUnchanged(const char *request, const char *text) {
  const VxHandle read = GETNOTE(request, NULL, NULL);
  const char *expected = read != 0 ? (const char *)VxGlobalLock(read) : NULL;
  const uint16_t change = VxSaveNoteIf(request, expected, text);
  VxGlobalUnlock(read);
  VxGlobalFree(read);
  if (change == VX_CHANGE_CHANGED_MEANWHILE) printf("%s changed meanwhile: not saved\n", request);
  if (change == VX_CHANGE_SAVED) printf("saved %s\n", request);
  return change == VX_CHANGE_SAVED;
}

static void PrintNotesOfPassage(const char *passage) {
  Block block;
  uint32_t i;
  VxNoteRecord note;
  if (!LockBlock(&block, VxNotesOfPassage(passage, NULL, 0))) return;
  printf("notes of %s:", passage);
  for (i = 0; i < block.header.count; ++i) {
    memcpy(&note, Record(&block, i), sizeof note);
    printf("%s %s %s", i == 0 ? "" : ",", note.code, block.base + note.referenceOffset);
  }
  printf("\n");
  FreeBlock(&block);
}

/* The marks of a chapter in runs of verses with the same count of notes: "1-5: 2, 6-31: 1". */
static void PrintMarksOfChapter(const char *label, uint16_t book, uint16_t chapter) {
  Block block;
  uint32_t i, from = 1;
  VxVerseMark mark, next;
  if (!LockBlock(&block, VxMarksOfChapter(book, chapter, NULL))) return;
  printf("marks of %s:", label);
  for (i = 0; i < block.header.count; ++i) {
    memcpy(&mark, Record(&block, i), sizeof mark);
    if (i + 1 < block.header.count) {
      memcpy(&next, Record(&block, i + 1), sizeof next);
      if (next.notes == mark.notes) continue;
    }
    printf("%s %u-%u: %u", from == 1 ? "" : ",", (unsigned)from, (unsigned)mark.verse,
           (unsigned)mark.notes);
    from = mark.verse + 1u;
  }
  printf("%s\n", (block.header.flags & VX_RESULT_CHAPTER_NOTE) != 0 ? "; a chapter note" : "");
  FreeBlock(&block);
}

/* Every hit of a search through all note sets, a page of at most two hits at a time. */
static void PrintSearch(const char *text) {
  VxSearchPosition position = {sizeof(VxSearchPosition), 0, 0, 0};
  Block block;
  VxNoteRecord hit;
  uint32_t i;
  int more = 1;
  while (more && LockBlock(&block, VxSearchNotesPage(text, NULL, NULL, 0, 0, 2, &position))) {
    for (i = 0; i < block.header.count; ++i) {
      memcpy(&hit, Record(&block, i), sizeof hit);
      printf("found at %d in %s %s\n", (int)hit.matchOffset, hit.code,
             block.base + hit.referenceOffset);
    }
    more = (block.header.flags & VX_RESULT_MORE) != 0;
    if ((block.header.flags & VX_RESULT_STOPPED) != 0) printf("search stopped\n"), more = 0;
    FreeBlock(&block);
  }
}

static void PrintNoteSets(void) {
  static const char *const states[] = {"?", "open", "not opened", "missing", "refused"};
  Block block;
  VxNoteSetRecord set;
  uint32_t i;
  if (!LockBlock(&block, VxNoteSets(VX_SETS_COUNT_NOTES))) return;
  for (i = 0; i < block.header.count; ++i) {
    memcpy(&set, Record(&block, i), sizeof set);
    printf("note set %s: code %s, %s, %lu notes%s\n", block.base + set.nameOffset, set.code,
           states[set.state <= VX_SET_REFUSED ? set.state : 0], (unsigned long)set.noteCount,
           (set.flags & VX_SET_OWN) != 0 ? ", yours" : "");
  }
  FreeBlock(&block);
}

/* Prints a text block of the described calls and frees the block. */
static void PrintTextBlock(const char *label, VxHandle block) {
  const char *text = block != 0 ? (const char *)VxGlobalLock(block) : NULL;
  printf("%s: %s\n", label, text != NULL ? text : "(none)");
  VxGlobalUnlock(block);
  VxGlobalFree(block);
}

int main(int argc, char **argv) {
  char config[200], notes[200];
  NoteQueryRecord verse = {0, 1, 1, 3};
  struct stat status;
  FILE *file;
  VxWindow host = VxCreateWindow(HostProc, NULL);
  if (argc != 2) return fprintf(stderr, "usage: minimal_host HOME\n"), 2;
  sprintf(config, "%.150s/host.ini", argv[1]);
  sprintf(notes, "%.150s/notes", argv[1]);
  VxSetMessageBoxHandler(ShowBox, NULL);
  VxSetQuitHandler(KeepSearching, NULL);
  printf("library %s\n", VxVersion()); /* the header's is VX_VERSION */

  if (stat(config, &status) != 0) { /* first run: a configuration, a notes folder, a note set */
    mkdir(argv[1], 0700), mkdir(notes, 0700);
    if ((file = fopen(config, "w")) == NULL) return 1;
    fprintf(file, "[Path]\nNotes=%s\n\n[Annotation Files]\nNotesToView=\n", notes);
    fclose(file);
    INITDATABASE(config, host); /* reads the folder */
    /* Made and listed in NotesToView under the configuration's lock; code STU, from the name. */
    if (VxCreateNoteSet("Study", NULL, NULL) != VX_SET_MADE) return 1;
  }
  INITDATABASE(config, host);
  if (OPENFILES(host) != VX_DONE) return 1;

  if (!SaveIfUnchanged("STU Gen 1:1-5", "In the beginning God created the heaven") ||
      !SaveIfUnchanged("STU Gen 1", "The days of creation"))
    return 1;
  PrintNotesOfPassage("Gen 1:3");
  PrintMarksOfChapter("Genesis 1", 1, 1);
  PrintSearch("creat");
  PrintNoteSets();

  PrintTextBlock("GETNOTELIST of Genesis 1:3", GETNOTELIST(&verse));
  PrintTextBlock("GETUSERNOTESETS", GETUSERNOTESETS());

  CLOSEFILES(0);
  VxDestroyWindow(host);
  return 0;
}
