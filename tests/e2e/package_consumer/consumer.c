/* Links the installed library through its CMake package and calls it as a C host would. */
#include <stdio.h>
#include <string.h>
#include <vellixdb/vellixdb.h>

int main(void) {
  char text[64];
  memset(text, 0, sizeof text);
  GET_RANGE_ABBREV(text, 40, "Gen 1:1-5");
  printf("%s %u\n", text, (unsigned)NUMOFCHAPTERS(19));
  return strcmp(text, "Genesis 1:1-5") == 0 && NUMOFCHAPTERS(19) == 150 ? 0 : 1;
}
