// The seeded reference corpus, built through the public interface only.
#include "reference_corpus.h"

#include <random>
#include <string>

#include "vellixdb/vellixdb.h"

namespace vellix::bench {
namespace {

// Draws random Bible references as text, asking the library for chapter counts, verse counts and
// book names rather than keeping tables here. One draw picks the shape, and further draws fill in
// book, chapter, verse and spelling. All draws come from one generator, so adding or removing a
// draw changes the references that follow it.
class CorpusMaker {
 public:
  explicit CorpusMaker(unsigned seed) : random(seed) {}

  std::string Make() {
    // The limits below are cumulative: a draw of 57 passes 30 and 50, then stops at 60 for a range
    // across chapters.
    const int shape = Pick(100);
    if (shape < 30) return Verse(ManyChapterBook());
    if (shape < 50) return RangeInChapter();
    if (shape < 60) return RangeAcrossChapters();
    if (shape < 75)
      return Name(ManyChapterBook()) + " " + std::to_string(Chapter(ManyChapterBook()));
    if (shape < 80) return Name(static_cast<int>(Pick(66)) + 1);
    if (shape < 85) return RangeAcrossBooks();
    // With a single chapter the text leaves the chapter out, so the number after the name is a
    // verse of chapter 1.
    const int oneChapterBooks[] = {31, 57, 63, 64, 65};
    const int book = oneChapterBooks[Pick(5)];
    return Name(book) + " " + std::to_string(Pick(NUMOFVERSES(book, 1)) + 1);
  }

 private:
  // Gives 0 to n - 1; n must be above zero, since the remainder by zero is undefined.
  int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  int ManyChapterBook() {
    // Redraws until the book has two chapters or more, which RangeAcrossChapters needs for its
    // Pick(chapters - 1).
    for (;;) {
      const int book = Pick(66) + 1;
      if (NUMOFCHAPTERS(book) > 1) return book;
    }
  }

  int Chapter(int book) { return Pick(NUMOFCHAPTERS(book)) + 1; }

  // The full name, the name as the library shortens it, or a beginning of the full name that
  // still names the same book.
  std::string Name(int book) {
    char full[32] = {};
    GET_BOOK(full, 30, static_cast<uint16_t>(book));
    const std::string fullName(full);
    switch (Pick(3)) {
      case 0:
        return fullName;
      case 1: {
        char shortForm[32] = {};
        GET_BOOK(shortForm, 4, static_cast<uint16_t>(book));
        return shortForm;
      }
      default:
        // Tries beginnings from two characters up and keeps the first that BOOKNUM resolves to
        // this book, else the full name.
        for (std::size_t n = 2; n < fullName.size(); ++n) {
          const std::string prefix = fullName.substr(0, n);
          if (BOOKNUM((prefix + " 1:1").c_str()) == book) return prefix;
        }
        return fullName;
    }
  }

  std::string Verse(int book) {
    const int chapter = Chapter(book);
    return Name(book) + " " + std::to_string(chapter) + ":" +
           std::to_string(Pick(NUMOFVERSES(book, chapter)) + 1);
  }

  std::string RangeInChapter() {
    const int book = ManyChapterBook();
    const int chapter = Chapter(book);
    const int verses = NUMOFVERSES(book, chapter);
    const int first = Pick(verses) + 1;
    // May equal first: in a chapter of 31 verses, first 31 leaves Pick(1), which is 0.
    const int last = first + Pick(verses - first + 1);
    return Name(book) + " " + std::to_string(chapter) + ":" + std::to_string(first) + "-" +
           std::to_string(last);
  }

  std::string RangeAcrossChapters() {
    int book = ManyChapterBook();
    const int chapter = Pick(NUMOFCHAPTERS(book) - 1) + 1;
    // Falls between chapter + 1 and the book's last chapter: with 50 chapters and chapter 49, it
    // is 50.
    const int lastChapter = chapter + 1 + Pick(NUMOFCHAPTERS(book) - chapter);
    return Name(book) + " " + std::to_string(chapter) + ":1-" + std::to_string(lastChapter) + ":" +
           std::to_string(Pick(NUMOFVERSES(book, lastChapter)) + 1);
  }

  std::string RangeAcrossBooks() {
    // Stops at 65 so that book + 1 still exists.
    const int book = Pick(65) + 1;
    const int chapter = NUMOFCHAPTERS(book);
    char nextName[32] = {};
    GET_BOOK(nextName, 30, static_cast<uint16_t>(book + 1));
    return Name(book) + " " + std::to_string(chapter) + ":1-" + nextName +
           " 1:" + std::to_string(Pick(NUMOFVERSES(book + 1, 1)) + 1);
  }

  std::mt19937 random;
};

}  // namespace

std::vector<std::string> ReferenceCorpus(std::size_t count, unsigned seed) {
  CorpusMaker maker(seed);
  std::vector<std::string> corpus;
  corpus.reserve(count);
  while (corpus.size() < count) corpus.push_back(maker.Make());
  return corpus;
}

}  // namespace vellix::bench
