// Parsing and printing references of ordinary length allocate nothing: every text they build fits
// the string type's inline room. This binary counts every call of operator new while a window is
// open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "reftext/note_key.h"
#include "reftext/verse_range.h"

namespace {

bool counting = false;
int allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vellix {
namespace {

TEST(AllocationFreeTest, ParsingAndPrintingOrdinaryReferences) {
  const std::string references[] = {
      "Gen 1:1",
      "Jude 3",
      "Ps 119",
      "Song of Solomon",
      "Gen 50:1-Exod 1:5",
      "Gen 1:1-2:3",
      "Gen 1:1,5",
      "1 Thessalonians 5:1 - 2 Thessalonians 1:3",
      "Jude 3 - 5",
      "Gen 1:1 - 2:3",
      "Obad",
      "nothing at all",
      "Rev 22:21",
      "Gen 1-3",
      "2 Chron 36:1-23",
      "   Gen  1:1   ",
  };
  int texts = 0;
  counting = true;
  for (const std::string& text : references) {
    VerseRange range;
    range.Parse(text);
    for (std::uint8_t width : {0, 10, 20, 255})
      texts += static_cast<int>(range.ToText(width).size());
    texts += static_cast<int>(NoteKeyFromText(text) & 1);
    texts += static_cast<int>(NoteKeyToText(NoteKeyFromText(text))[0]);
    texts += IsWholeBookText(text) + IsWholeChapterText(text);
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(texts, 0);
}

}  // namespace
}  // namespace vellix
