// VxNotesOfPassage and VxMarksOfChapter against a plain model: the notes saved (and deleted) by
// seeded random requests in two files, and for random passages the overlapping notes sorted by
// first verse, last verse and file, and per verse the notes covering it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "lookup_fixture.h"
#include "passage_block.h"

namespace vellix {
namespace {

// A verse counted through the canon, and back, from the exported counts alone.
struct Canon {
  // Here first is the running number of the chapter's verse 1. Genesis 1 starts at 1 with 31
  // verses, so Genesis 2 starts at 32; a chapter ends at first + verses - 1.
  struct Chapter {
    uint16_t book, chapter, first, verses;
  };
  // Filled in canon order and so sorted by first, which the binary search in ChapterOf needs.
  std::vector<Chapter> chapters;
  Canon() {
    uint16_t next = 1;
    for (uint16_t b = 1; b <= 66; ++b) {
      for (uint16_t c = 1; c <= NUMOFCHAPTERS(b); ++c) {
        chapters.push_back({b, c, next, NUMOFVERSES(b, c)});
        next = static_cast<uint16_t>(next + NUMOFVERSES(b, c));
      }
    }
  }
  uint16_t Last() const { return chapters.back().first + chapters.back().verses - 1; }
  const Chapter& ChapterOf(uint16_t verse) const {
    // Finds the first chapter starting after the verse, then steps back one: for 31 that is
    // Genesis 2 at 32, so Genesis 1 is returned. The verse must be at least 1, or there is nothing
    // to step back to.
    auto it = std::upper_bound(chapters.begin(), chapters.end(), verse,
                               [](uint16_t v, const Chapter& c) { return v < c.first; });
    return *(it - 1);
  }
  std::string Text(uint16_t verse) const {
    const Chapter& c = ChapterOf(verse);
    // Turns the running number back into a verse of its chapter: 33 gives 33 - 32 + 1, Genesis
    // 2:2.
    const VerseRefRecord record{c.book, c.chapter, static_cast<uint16_t>(verse - c.first + 1)};
    return GETREFTEXT(&record);
  }
};

struct ModelNote {
  uint16_t first, last;
  std::size_t file;
  // The order the library must list notes in. A note 5 to 9 in the second file comes before one 5
  // to 12 in the first, as the file only breaks ties.
  bool operator<(const ModelNote& o) const {
    return std::tie(first, last, file) < std::tie(o.first, o.last, o.file);
  }
};

class PassageModelTest : public LookupTestBase {
 protected:
  const Canon canon;
  std::mt19937 random{1};

  // Both ends are included. The distribution's algorithm is left to the standard library, so one
  // seed can give other passages on another platform.
  uint16_t Uniform(unsigned lo, unsigned hi) {
    return static_cast<uint16_t>(std::uniform_int_distribution<unsigned>(lo, hi)(random));
  }
  // A passage near Genesis 1 to Exodus 5 mostly, so notes overlap often; now and then whole
  // chapters, whole books, runs of books and long ranges.
  std::pair<uint16_t, uint16_t> RandomPassage() {
    // Of ten kinds, two give a single verse, one a chapter, one a book or two, and six a range of
    // up to 121 verses. Only kind 9 may start anywhere in the canon.
    const unsigned kind = Uniform(0, 9);
    const uint16_t first = Uniform(1, kind == 9 ? canon.Last() : 1700);
    const Canon::Chapter& chapter = canon.ChapterOf(first);
    switch (kind) {
      case 0:
      case 1:
        return {first, first};
      case 2:
        return {chapter.first, static_cast<uint16_t>(chapter.first + chapter.verses - 1)};
      case 3: {
        const uint16_t book = chapter.book;
        const auto lastOf = [&](uint16_t b) {
          uint16_t last = 0;
          // Each chapter of the book overwrites the value, so its last chapter decides.
          for (const Canon::Chapter& c : canon.chapters)
            if (c.book == b) last = static_cast<uint16_t>(c.first + c.verses - 1);
          return last;
        };
        const uint16_t endBook = static_cast<uint16_t>(std::min(66, book + Uniform(0, 1)));
        uint16_t bookFirst = 0;
        for (const Canon::Chapter& c : canon.chapters)
          if (c.book == book && c.chapter == 1) bookFirst = c.first;
        return {bookFirst, lastOf(endBook)};
      }
      default:
        // Clamped to the canon's end; a start on the very last verse gives a single verse.
        return {first,
                static_cast<uint16_t>(std::min<unsigned>(canon.Last(), first + Uniform(1, 120)))};
    }
  }
  std::string ReferenceOf(uint16_t first, uint16_t last) const {
    return first == last ? canon.Text(first) : canon.Text(first) + "-" + canon.Text(last);
  }
};

TEST_F(PassageModelTest, NotesAndMarksAgreeWithAModelOfTheNotesSaved) {
  OpenFiles({"ABC", "XYZ"});
  const char* codes[] = {"ABC", "XYZ"};
  // Keyed by file and exact range, because saving the same range again replaces the note and must
  // not count twice.
  std::map<std::pair<std::size_t, std::uint32_t>, ModelNote> saved;
  // Notes are kept from one seed to the next, so later rounds query a growing, more tangled set.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    random.seed(seed);
    for (int step = 0; step < 150; ++step) {
      const std::size_t file = Uniform(0, 1);
      const auto [first, last] = RandomPassage();
      const std::string request = std::string(codes[file]) + " " + ReferenceOf(first, last);
      // Both verse numbers fit in 16 bits, so the key is unique: 3 to 5 gives 5 * 65536 + 3 =
      // 327683.
      const std::uint32_t key = static_cast<std::uint32_t>(last) << 16 | first;
      // About one step in five deletes, dropping the passage just drawn; with nothing saved the
      // step saves instead.
      if (Uniform(0, 4) == 0 && !saved.empty()) {
        // Delete a note saved before, by its own reference.
        auto it = saved.begin();
        std::advance(it, Uniform(0, static_cast<unsigned>(saved.size() - 1)));
        const ModelNote gone = it->second;
        const std::string deleted =
            std::string(codes[gone.file]) + " " + ReferenceOf(gone.first, gone.last);
        ASSERT_EQ(DELETENOTE(deleted.c_str()), 1) << deleted;
        saved.erase(it);
        continue;
      }
      ASSERT_EQ(SAVENOTE(request.c_str(), "n"), 1) << request;
      saved[{file, key}] = ModelNote{first, last, file};
    }
    for (int query = 0; query < 60; ++query) {
      const auto [first, last] = RandomPassage();
      std::vector<ModelNote> expected;
      for (const auto& [where, note] : saved) {
        // Both ends count: a note 3 to 5 meets a passage 5 to 9, since 3 <= 9 and 5 >= 5.
        if (note.first <= last && note.last >= first) expected.push_back(note);
      }
      // The map runs by file and then by last verse, so the expected order has to be made here.
      std::sort(expected.begin(), expected.end());
      const std::string passage = ReferenceOf(first, last);
      const PassageBlock block = NotesOf(passage.c_str());
      ASSERT_TRUE(block.ok) << passage;
      // Must stop on a mismatch, as the loop below indexes block.notes by the expected count.
      ASSERT_EQ(block.notes.size(), expected.size()) << passage;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(block.notes[i].first, expected[i].first) << passage << " #" << i;
        EXPECT_EQ(block.notes[i].last, expected[i].last) << passage << " #" << i;
        EXPECT_EQ(block.notes[i].code, codes[expected[i].file]) << passage << " #" << i;
      }

      const Canon::Chapter& chapter = canon.ChapterOf(first);
      const PassageBlock marks = MarksOf(chapter.book, chapter.chapter);
      // Every verse has a mark, even with no notes, so marks[v] is verse v + 1 of the chapter.
      ASSERT_EQ(marks.marks.size(), chapter.verses);
      for (uint16_t v = 0; v < chapter.verses; ++v) {
        const uint16_t verse = static_cast<uint16_t>(chapter.first + v);
        // No code was passed to MarksOf, so notes of both files are counted together.
        const auto covering = std::count_if(saved.begin(), saved.end(), [&](const auto& entry) {
          return entry.second.first <= verse && entry.second.last >= verse;
        });
        EXPECT_EQ(marks.marks[v].notes, covering) << canon.Text(verse);
      }
    }
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
