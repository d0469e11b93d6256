/* A complete minimal host of the notes database: opens the user's notes (making them on the first
   run), saves two notes, lists the notes of a verse and of a chapter, reads one, searches all
   note sets with a quit handler, closes. Usage: minimal_host HOME, a folder it may write to.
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

/* Prints a result block's text and frees the block. */
static void PrintBlock(const char *label, VxHandle block) {
  const char *text = block != 0 ? (const char *)VxGlobalLock(block) : NULL;
  printf("%s: %s\n", label, text != NULL ? text : "(none)");
  VxGlobalUnlock(block);
  VxGlobalFree(block);
}

/* The notes of a chapter: those of each of its verses, each listed once. */
static void PrintChapterNotes(const char *label, uint16_t book, uint16_t chapter) {
  char seen[4000] = "*", key[40], *list, *entry;
  NoteQueryRecord verse = {0, book, chapter, 1};
  VxHandle block;
  printf("%s:", label);
  for (; verse.verse <= NUMOFVERSES(book, chapter); ++verse.verse) {
    list = (block = GETNOTELIST(&verse)) != 0 ? (char *)VxGlobalLock(block) : NULL;
    for (entry = list ? strtok(list, "*") : NULL; entry != NULL; entry = strtok(NULL, "*")) {
      sprintf(key, "*%.30s*", entry); /* the block is ours: strtok may cut it */
      if (strstr(seen, key) != NULL || strlen(seen) + strlen(key) >= sizeof seen) continue;
      strcat(seen, key + 1);
      printf(" %s", entry);
    }
    VxGlobalUnlock(block);
    VxGlobalFree(block);
  }
  printf("\n");
}

int main(int argc, char **argv) {
  char config[200], notes[200], name[] = "Study", found[VX_REQUEST_MAX + 1] = "STU Gen 1:1";
  NoteQueryRecord verse = {0, 1, 1, 3};
  uint16_t zero = 0, flag = 0;
  int16_t at;
  FILE *file;
  VxWindow host = VxCreateWindow(HostProc, NULL);
  if (argc != 2) return fprintf(stderr, "usage: minimal_host HOME\n"), 2;
  sprintf(config, "%.150s/host.ini", argv[1]);
  sprintf(notes, "%.150s/notes", argv[1]);
  VxSetMessageBoxHandler(ShowBox, NULL);
  VxSetQuitHandler(KeepSearching, NULL);
  printf("library %s\n", VxVersion()); /* the header's is VX_VERSION */

  if (INITDATABASE(config, host) == 0) { /* first run: a notes folder and one note set */
    mkdir(argv[1], 0700), mkdir(notes, 0700);
    if ((file = fopen(config, "w")) == NULL) return 1;
    fprintf(file, "[Path]\nNotes=%s\n", notes);
    fclose(file);
    INITDATABASE(config, host);                   /* reads the folder */
    if (CREATNOTEFILE(name) != VX_DONE) return 1; /* file Study, code STU */
    if ((file = fopen(config, "a")) == NULL) return 1;
    fprintf(file, "[Annotation Files]\nNotesToView=Study\n");
    fclose(file);
    INITDATABASE(config, host);
  }
  if (OPENFILES(host) != VX_DONE) return 1;

  if (SAVENOTE("STU Gen 1:1-5", "In the beginning God created the heaven") != VX_DONE ||
      SAVENOTE("STU Gen 1", "The days of creation") != VX_DONE)
    return 1;
  PrintBlock("notes of Genesis 1:3", GETNOTELIST(&verse));
  PrintChapterNotes("notes of Genesis 1", 1, 1);
  PrintBlock("STU Gen 1:1-5", GETNOTE("STU Gen 1:1-5", &zero, &flag));
  PrintBlock("own note sets", GETUSERNOTESETS());

  for (at = FINDTEXT("creat", found, VX_FIND_IN_ALL_FILES, 0); at >= 0;
       at = FINDTEXT("creat", found, VX_FIND_NEXT_IN_ALL_FILES, 0))
    printf("found at %d in %s\n", at, found);
  if (at == VX_FIND_STOPPED) printf("search stopped\n");

  CLOSEFILES(0);
  VxDestroyWindow(host);
  return 0;
}
