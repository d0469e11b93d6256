/* Links the installed library (through its CMake package or its pkg-config file) and calls it as a
   C host would: a reference, the version, and the companion library's quit question. */
#include <stdio.h>
#include <string.h>
#include <vellixdb/vellixdb.h>

static uint16_t AlwaysQuit(void *user, const char *progress) {
  (void)user;
  (void)progress;
  return 1;
}

int main(void) {
  char text[64];
  memset(text, 0, sizeof text);
  GET_RANGE_ABBREV(text, 40, "Gen 1:1-5");
  VxSetQuitHandler(AlwaysQuit, NULL);
  printf("%s %u %s\n", text, (unsigned)NUMOFCHAPTERS(19), VxVersion());
  return strcmp(text, "Genesis 1:1-5") == 0 && NUMOFCHAPTERS(19) == 150 &&
                 strcmp(VxVersion(), VX_VERSION) == 0 && Should_I_Quit("") == 1
             ? 0
             : 1;
}
