// VxSearchNotesPage as a host calls it: page after page from the position the last page wrote,
// the pages together are VxSearchNotes' answer; notes saved and deleted between pages; a page the
// block's limit or the quit handler ends early; a page that reads only what it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lookup_fixture.h"
#include "passage_block.h"
#include "support/quit_handler_recorder.h"

namespace vellix {
namespace {

// A record as the tables compare them: the note, its match and its text.
std::vector<std::string> Described(const PassageBlock& block) {
  std::vector<std::string> described;
  for (const NoteOfBlock& note : block.notes) {
    described.push_back(note.Named() + " @" + std::to_string(note.matchOffset) + " " + note.text);
  }
  return described;
}

VxSearchPosition Start() { return VxSearchPosition{sizeof(VxSearchPosition), 0, 0, 0}; }

struct SearchArguments {
  const char* text;
  const char* passage;
  const char* code;
  uint16_t flags;
  uint32_t textBytes;
};

PassageBlock Page(const SearchArguments& a, uint32_t maxHits, VxSearchPosition& position) {
  return TakePassageBlock(
      VxSearchNotesPage(a.text, a.passage, a.code, a.flags, a.textBytes, maxHits, &position));
}

// Every page from the start until one lacks VX_RESULT_MORE, each checked on the way: at most
// maxHits records, never cut or stopped, and its position at its last record.
std::vector<std::string> AllPages(const SearchArguments& a, uint32_t maxHits,
                                  std::size_t* pages = nullptr) {
  std::vector<std::string> all;
  VxSearchPosition position = Start();
  for (std::size_t page = 1;; ++page) {
    const PassageBlock block = Page(a, maxHits, position);
    EXPECT_TRUE(block.ok);
    if (!block.ok) return all;
    EXPECT_EQ(block.header.flags & (VX_RESULT_CUT | VX_RESULT_STOPPED), 0u);
    if (maxHits != 0) {
      EXPECT_LE(block.notes.size(), maxHits);
    }
    if (!block.notes.empty()) {
      EXPECT_EQ(position.firstVerse, block.notes.back().first);
      EXPECT_EQ(position.lastVerse, block.notes.back().last);
    }
    const std::vector<std::string> described = Described(block);
    all.insert(all.end(), described.begin(), described.end());
    if ((block.header.flags & VX_RESULT_MORE) == 0) {
      if (pages != nullptr) *pages = page;
      return all;
    }
    // A page with more after it is full: the next hit did not fit.
    EXPECT_FALSE(block.notes.empty());
    if (page > 10000) {
      ADD_FAILURE() << "the pages do not end";
      return all;
    }
  }
}

class SearchPagesTest : public LookupTestBase {
 protected:
  void TearDown() override {
    VxSetQuitHandler(nullptr, nullptr);
    LookupTestBase::TearDown();
  }
};

// Notes of every shape in two files: single verses, spans inside and across chapters and books,
// whole chapters and books, the same passage in both files, notes that end on the same verse, notes
// without the word, and notes that begin before or reach past the passages searched.
TEST_F(SearchPagesTest, ThePagesTogetherAreTheWholeSearchForEveryPageSize) {
  OpenFiles({"ABC", "XYZ"});
  for (const char* reference :
       {"Gen 1:1", "Gen 1:1-3", "Gen 1", "Gen", "Gen 1:31-2:3", "Gen 50:1-Exod 1:5", "Exod 1:1",
        "Ps 23", "Rom 8:28", "Mt 1:1-Rev 22:21", "Gen 1:1-Exod 40:38", "Ps 119:100-176",
        // Notes that end on one verse, which a step of the scan may end amid.
        "Ps 22:1-23:6", "Ps 23:4-6", "Ps 23:5-6", "Ps 23:6"}) {
    Save("ABC", reference, std::string("the word on ") + reference);
  }
  for (const char* reference : {"Gen 1:1", "Gen 1:2", "Gen 1", "Ps 23", "Ps 119:105", "Jude"}) {
    Save("XYZ", reference, std::string("a WORD on ") + reference);
  }
  Save("ABC", "Gen 1:2", "nothing here");
  for (int verse = 1; verse <= 176; verse += 3) {
    Save("ABC", "Ps 119:" + std::to_string(verse), "word " + std::to_string(verse));
  }
  const SearchArguments cases[] = {
      {"word", nullptr, nullptr, 0, 0},
      {"word", nullptr, nullptr, 0, 9},
      {"WORD", nullptr, nullptr, VX_SEARCH_MATCH_CASE, 0},
      {"", nullptr, nullptr, 0, 0},
      {"word", "Gen 1:2", nullptr, 0, 0},
      {"word", "Gen 1:31-2:2", nullptr, 0, 4},
      {"word", "Ps 119", nullptr, 0, 0},
      {"word", "Ps 23:5", nullptr, 0, 0},
      {"word", "Exod", nullptr, 0, 0},
      {"word", nullptr, "XYZ", 0, 0},
      {"no such words", nullptr, nullptr, VX_SEARCH_ALL_WORDS, 0},
  };
  for (const SearchArguments& c : cases) {
    const std::vector<std::string> whole =
        Described(TakePassageBlock(VxSearchNotes(c.text, c.passage, c.code, c.flags, c.textBytes)));
    for (const uint32_t maxHits : {1u, 2u, 3u, 7u, 1000u, 0u}) {
      std::size_t pages = 0;
      EXPECT_EQ(AllPages(c, maxHits, &pages), whole)
          << '"' << c.text << "\" in " << (c.passage ? c.passage : "all") << ", " << maxHits
          << " a page";
      // The page that holds the last hit knows that none follows: no empty page after it.
      const std::size_t expected =
          maxHits == 0 ? 1 : std::max<std::size_t>(1, (whole.size() + maxHits - 1) / maxHits);
      EXPECT_EQ(pages, expected) << c.text << " " << maxHits;
    }
  }
  // A NULL position reads as the first page's.
  const std::vector<std::string> whole =
      Described(TakePassageBlock(VxSearchNotes("word", nullptr, nullptr, 0, 0)));
  EXPECT_EQ(
      Described(TakePassageBlock(VxSearchNotesPage("word", nullptr, nullptr, 0, 0, 3, nullptr))),
      std::vector<std::string>(whole.begin(), whole.begin() + 3));
  EXPECT_TRUE(boxes.boxes.empty());
}

// Random notes in three files, of every length from a verse to several books, searched within
// random passages page by page: the pages together are the whole search, whatever the page size.
TEST_F(SearchPagesTest, RandomNotesPagedInRandomPassagesAreTheWholeSearch) {
  OpenFiles({"ABC", "XYZ", "QRS"});
  std::mt19937 random(20240611);
  const auto verseText = [&](uint16_t book) {
    const uint16_t chapter =
        static_cast<uint16_t>(1 + random() % std::max<uint16_t>(1, NUMOFCHAPTERS(book)));
    const uint16_t verse =
        static_cast<uint16_t>(1 + random() % std::max<uint16_t>(1, NUMOFVERSES(book, chapter)));
    const VerseRefRecord record{book, chapter, verse};
    return std::string(GETREFTEXT(&record));
  };
  std::vector<std::string> requests;
  std::vector<std::string> texts;
  for (const char* code : {"ABC ", "XYZ ", "QRS "}) {
    for (int i = 0; i < 300; ++i) {
      // Most notes in a few books, so that they overlap; a few reach over several books.
      const uint16_t book = static_cast<uint16_t>(1 + random() % 3);
      std::string reference = verseText(book);
      switch (random() % 5) {
        case 0:
          reference += "-" + verseText(static_cast<uint16_t>(book + 1 + random() % 2));
          break;
        case 1:
          reference = reference.substr(0, reference.find(':'));
          break;  // a chapter
        case 2:
          reference = reference.substr(0, reference.rfind(' '));
          break;  // a book
        default:
          break;
      }
      requests.push_back(code + reference);
      texts.push_back(random() % 3 == 0 ? "hay" : "a word");
    }
  }
  std::vector<VxNoteToSave> batch;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    batch.push_back({requests[i].c_str(), texts[i].c_str()});
  }
  ASSERT_EQ(VxSaveNotes(batch.data(), static_cast<uint32_t>(batch.size())), 900u);
  for (int round = 0; round < 12; ++round) {
    const uint16_t book = static_cast<uint16_t>(1 + random() % 4);
    std::string passage = round % 4 == 0 ? std::string() : verseText(book);
    if (round % 4 == 2) passage += "-" + verseText(static_cast<uint16_t>(book + 1));
    if (round % 4 == 3) passage = passage.substr(0, passage.find(':'));
    const SearchArguments search{round % 5 == 0 ? "" : "word", passage.c_str(),
                                 round % 6 == 5 ? "XYZ" : nullptr, 0, 0};
    const std::vector<std::string> whole =
        Described(TakePassageBlock(VxSearchNotes(search.text, search.passage, search.code, 0, 0)));
    const uint32_t maxHits = static_cast<uint32_t>(1 + random() % 40);
    EXPECT_EQ(AllPages(search, maxHits), whole) << passage << ", " << maxHits << " a page";
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// Between pages notes are saved and deleted: a note before the position is not shown, one after
// it is, also one on the position's own passage in a later file; a deleted note is not, and the
// position's own note may go. Nothing is shown twice.
TEST_F(SearchPagesTest, APageGoesOnFromItsPositionWhenNotesChangeBetweenPages) {
  OpenFiles({"ABC", "XYZ"});
  for (int verse = 1; verse <= 6; ++verse) Save("ABC", "Ps 1:" + std::to_string(verse), "word");
  const SearchArguments search{"word", nullptr, nullptr, 0, 0};
  VxSearchPosition position = Start();
  EXPECT_EQ(Page(search, 2, position).Names(),
            (std::vector<std::string>{"ABC:Psalms 1:1", "ABC:Psalms 1:2"}));
  Save("ABC", "Gen 1:1", "word");   // before the position
  Save("ABC", "Ps 1:1-6", "word");  // before it too: (Ps 1:1, Ps 1:6) comes before Ps 1:2
  Save("XYZ", "Ps 1:2", "word");    // the position's passage, in a later file
  Save("ABC", "Ps 1:3-4", "word");  // after it
  Delete("ABC", "Ps 1:5");
  Delete("ABC", "Ps 1:2");  // the position's own note
  PassageBlock next = Page(search, 2, position);
  EXPECT_EQ(next.Names(), (std::vector<std::string>{"XYZ:Psalms 1:2", "ABC:Psalms 1:3"}));
  EXPECT_EQ(position.file, 0u) << "ABC is the first file";
  Save("XYZ", "Ps 1:3", "word");  // the position's passage again, in the later file
  Save("ABC", "Ps 2:1", "word");
  next = Page(search, 10, position);
  EXPECT_EQ(next.Names(),
            (std::vector<std::string>{"XYZ:Psalms 1:3", "ABC:Psalms 1:3-4", "ABC:Psalms 1:4",
                                      "ABC:Psalms 1:6", "ABC:Psalms 2:1"}));
  EXPECT_EQ(next.header.flags, 0u);
  // Going on from the last position finds nothing more, says so, and leaves the position.
  const VxSearchPosition last = position;
  next = Page(search, 10, position);
  EXPECT_TRUE(next.ok);
  EXPECT_TRUE(next.notes.empty());
  EXPECT_EQ(next.header.flags, 0u);
  EXPECT_EQ(position.firstVerse, last.firstVerse);
  EXPECT_EQ(position.lastVerse, last.lastVerse);
  EXPECT_EQ(position.file, last.file);
}

// With whole texts of 29,999 bytes, 600 notes pass the 16 MiB of a block: VxSearchNotes cuts its
// answer, while each page ends before the first record that does not fit and the next goes on.
TEST_F(SearchPagesTest, APageEndsBeforeTheBlockLimitAndTheNextGoesOnUncut) {
  OpenFiles({"ABC"});
  const std::string text = "grace" + std::string(VX_NOTE_MAX_LENGTH - 5, '.');
  const std::vector<std::string> references = SaveVerseNotes({"ABC"}, 19, 600, text);

  const PassageBlock whole =
      TakePassageBlock(VxSearchNotes("grace", nullptr, nullptr, 0, VX_NOTE_MAX_LENGTH));
  EXPECT_EQ(whole.header.flags, unsigned{VX_RESULT_CUT});
  EXPECT_LT(whole.notes.size(), 600u);

  VxSearchPosition position = Start();
  std::vector<std::string> names;
  std::size_t pages = 0;
  for (uint32_t flags = VX_RESULT_MORE; (flags & VX_RESULT_MORE) != 0; ++pages) {
    const PassageBlock page = TakePassageBlock(
        VxSearchNotesPage("grace", nullptr, nullptr, 0, VX_NOTE_MAX_LENGTH, 0, &position));
    ASSERT_TRUE(page.ok);
    flags = page.header.flags;
    EXPECT_EQ(flags & VX_RESULT_CUT, 0u);
    EXPECT_LE(page.header.bytesUsed, uint32_t{VX_RESULT_BLOCK_MAX});
    for (const NoteOfBlock& note : page.notes) {
      EXPECT_EQ(note.text, text);
      names.push_back(note.Named());
    }
    ASSERT_LT(pages, 5u);
  }
  EXPECT_EQ(pages, 2u);
  ASSERT_EQ(names.size(), 600u);
  for (std::size_t i = 0; i < whole.notes.size(); ++i) EXPECT_EQ(names[i], whole.notes[i].Named());
  EXPECT_EQ(names.back(), "ABC:" + references.back());
}

// Psalm notes in two files, and a span from Psalm 10 to the end of the book, which the search
// reads from the range tables. The quit handler stops a page at its second question, when each
// file has been read some way past Psalm 10: the page holds the hits before the first note it
// would still have to read, the span, and says more may follow; going on from its position gives
// the rest, none twice and none lost.
TEST_F(SearchPagesTest, AStoppedPageKeepsTheHitsItIsSureOfAndTheNextGoesOn) {
  OpenFiles({"ABC", "XYZ"});
  SaveVerseNotes({"ABC", "XYZ"}, 19, 900, "a psalm");
  Save("ABC", "Ps 10:1-150:5", "psalms, nearly all");
  const std::vector<std::string> whole =
      TakePassageBlock(VxSearchNotes("psalm", nullptr, nullptr, 0, 0)).Names();
  ASSERT_EQ(whole.size(), 901u);
  const auto span = std::find(whole.begin(), whole.end(), "ABC:Psalms 10:1-150:5");
  ASSERT_NE(span, whole.end());

  VxSearchPosition position = Start();
  std::vector<std::string> names;
  {
    QuitHandlerRecorder quit;
    quit.stopAtCall = 2;
    const PassageBlock stopped =
        TakePassageBlock(VxSearchNotesPage("psalm", nullptr, nullptr, 0, 0, 0, &position));
    EXPECT_EQ(stopped.header.flags, unsigned{VX_RESULT_STOPPED | VX_RESULT_MORE});
    EXPECT_EQ(quit.progress.size(), 2u);
    names = stopped.Names();
    EXPECT_EQ(names, std::vector<std::string>(whole.begin(), span));
  }
  const std::vector<std::string> rest =
      TakePassageBlock(VxSearchNotesPage("psalm", nullptr, nullptr, 0, 0, 0, &position)).Names();
  names.insert(names.end(), rest.begin(), rest.end());
  EXPECT_EQ(names, whole);
  EXPECT_TRUE(boxes.boxes.empty());
}

// A page of ten out of a thousand hits reads a step's worth of notes, where the whole search reads
// every one: the quit handler, asked between steps, hears of a few notes near the page only.
TEST_F(SearchPagesTest, APageReadsTheNotesNearItNotTheWholeSearch) {
  OpenFiles({"ABC", "XYZ"});
  SaveVerseNotes({"ABC"}, 19, 1000, "a psalm");
  Save("XYZ", "Ps 150:6", "the last psalm");
  VxSearchPosition position = Start();
  ASSERT_EQ(Page({"psalm", "Ps 40:1", nullptr, 0, 0}, 1, position).notes.size(), 1u);
  QuitHandlerRecorder quit;
  const PassageBlock page =
      TakePassageBlock(VxSearchNotesPage("psalm", nullptr, nullptr, 0, 0, 10, &position));
  ASSERT_EQ(page.notes.size(), 10u);
  EXPECT_EQ(page.notes.front().Named(), "ABC:Psalms 40:2");
  EXPECT_EQ(page.header.flags, unsigned{VX_RESULT_MORE});
  EXPECT_LE(quit.progress.size(), 2u);
  for (const std::string& progress : quit.progress) {
    EXPECT_TRUE(progress.rfind("ABC:Psalms 40:", 0) == 0 || progress == "XYZ:Psalms 150:6")
        << progress;
  }
  quit.progress.clear();
  ASSERT_EQ(TakePassageBlock(VxSearchNotes("psalm", nullptr, nullptr, 0, 0)).notes.size(), 1001u);
  EXPECT_GE(quit.progress.size(), 4u);
}

// A position is any place in the search's order, also one that names no note or no verse: a page
// gives the hits after it.
TEST_F(SearchPagesTest, AnyPositionIsAPlaceInTheOrder) {
  OpenFiles({"ABC", "XYZ"});
  Save("ABC", "Gen 1:1", "word");
  Save("ABC", "Gen 1:2", "word");
  Save("XYZ", "Gen 1:2", "word");
  Save("ABC", "Gen 1:1-3", "word");
  Save("ABC", "Rev 22:21", "word");
  const struct {
    VxSearchPosition position;
    std::vector<std::string> hits;
  } cases[] = {
      {{12, 1, 1, 0},
       {"ABC:Genesis 1:1-3", "ABC:Genesis 1:2", "XYZ:Genesis 1:2", "ABC:Revelation 22:21"}},
      {{12, 1, 0, 5},
       {"ABC:Genesis 1:1", "ABC:Genesis 1:1-3", "ABC:Genesis 1:2", "XYZ:Genesis 1:2",
        "ABC:Revelation 22:21"}},
      {{12, 2, 1, 7}, {"ABC:Genesis 1:2", "XYZ:Genesis 1:2", "ABC:Revelation 22:21"}},
      {{12, 2, 2, 0}, {"XYZ:Genesis 1:2", "ABC:Revelation 22:21"}},
      {{12, 2, 2, 1}, {"ABC:Revelation 22:21"}},
      {{12, 31103, 31103, 0xFFFFFFFF}, {}},
      {{12, 0xFFFF, 0, 0}, {}},
      {{12, 0, 0xFFFF, 0xFFFFFFFF},
       {"ABC:Genesis 1:1", "ABC:Genesis 1:1-3", "ABC:Genesis 1:2", "XYZ:Genesis 1:2",
        "ABC:Revelation 22:21"}},
  };
  for (const auto& c : cases) {
    VxSearchPosition position = c.position;
    const PassageBlock page =
        TakePassageBlock(VxSearchNotesPage("word", nullptr, nullptr, 0, 0, 10, &position));
    EXPECT_EQ(page.Names(), c.hits)
        << c.position.firstVerse << " " << c.position.lastVerse << " " << c.position.file;
    EXPECT_EQ(page.header.flags, 0u);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SearchPagesTest, APositionTooSmallOrAnArgumentTheSearchRefusesIsRefused) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 1:1", "word");
  VxSearchPosition position = Start();
  position.size = 8;
  EXPECT_EQ(VxSearchNotesPage("word", nullptr, nullptr, 0, 0, 1, &position), 0);
  const std::string tooLong(VX_SEARCH_TEXT_MAX + 1, 'a');
  position = Start();
  EXPECT_EQ(VxSearchNotesPage(tooLong.c_str(), nullptr, nullptr, 0, 0, 1, &position), 0);
  EXPECT_EQ(VxSearchNotesPage("word", "nonsense", nullptr, 0, 0, 1, &position), 0);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text,
            "The search position holds 8 bytes; VxSearchNotesPage needs a VxSearchPosition of at "
            "least 12.");
  EXPECT_NE(boxes.boxes[1].text.find("is longer than 255 bytes."), std::string::npos);
  EXPECT_NE(boxes.boxes[2].text.find("names no verses."), std::string::npos);
  EXPECT_EQ(position.firstVerse, 0u) << "a refused call writes nothing";
  // A block that cannot be had is said, and the position stays.
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  EXPECT_EQ(VxSearchNotesPage("word", nullptr, nullptr, 0, 0, 1, &position), 0);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[3].text, "GlobalAlloc Error in VxSearchNotesPage");
  EXPECT_EQ(position.firstVerse, 0u);
  // A larger position, of a later header, is read and written only as far as this one's fields.
  struct Later {
    VxSearchPosition position;
    uint32_t more;
  } later{{sizeof(Later), 0, 0, 0}, 0xABCDEF};
  ASSERT_EQ(TakePassageBlock(VxSearchNotesPage("word", nullptr, nullptr, 0, 0, 1, &later.position))
                .notes.size(),
            1u);
  EXPECT_EQ(later.position.size, sizeof(Later));
  EXPECT_EQ(later.more, 0xABCDEFu);
  EXPECT_EQ(later.position.firstVerse, 1u);
}

}  // namespace
}  // namespace vellix
