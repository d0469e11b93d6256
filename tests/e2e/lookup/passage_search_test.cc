// VxSearchNotes as a host calls it: a text or several words, case folded or exact, within a passage
// and a set, in Bible order with the offset of the first match; a search the quit handler stops.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lookup_fixture.h"
#include "passage_block.h"

namespace vellix {
namespace {

using Hits = std::vector<std::pair<std::string, int32_t>>;

Hits HitsOf(const PassageBlock& block) {
  Hits hits;
  for (const NoteOfBlock& note : block.notes) hits.push_back({note.Named(), note.matchOffset});
  return hits;
}

class PassageSearchTest : public LookupTestBase {
 protected:
  void SetUp() override {
    LookupTestBase::SetUp();
    OpenFiles({"ABC", "XYZ"});
    Save("ABC", "Summary", "^^~ABC~@@<0<>0> light");
    Save("ABC", "Gen 1:1", "In the Beginning God created");
    Save("ABC", "Gen 1:3-5", "light and darkness");
    Save("ABC", "Rom 8", "nothing shall separate us");
    Save("XYZ", "Gen 1:3", "Let there be LIGHT");
    Save("XYZ", "Jude", "contend for the faith");
  }
  void TearDown() override {
    VxSetQuitHandler(nullptr, nullptr);
    LookupTestBase::TearDown();
  }
};

struct SearchCase {
  const char* text;
  const char* passage;
  const char* code;
  uint16_t flags;
  Hits expected;
};

TEST_F(PassageSearchTest, FindsEveryNoteWithTheTextInBibleOrder) {
  const SearchCase cases[] = {
      {"light", nullptr, nullptr, 0, {{"XYZ:Genesis 1:3", 13}, {"ABC:Genesis 1:3-5", 0}}},
      {"light", nullptr, nullptr, VX_SEARCH_MATCH_CASE, {{"ABC:Genesis 1:3-5", 0}}},
      {"LIGHT", "", "", VX_SEARCH_MATCH_CASE, {{"XYZ:Genesis 1:3", 13}}},
      {"god beginning", nullptr, nullptr, VX_SEARCH_ALL_WORDS, {{"ABC:Genesis 1:1", 7}}},
      {"god beginning", nullptr, nullptr, 0, {}},
      {" god  light ", nullptr, nullptr, VX_SEARCH_ALL_WORDS, {}},
      {"light", "Gen 1:4", nullptr, 0, {{"ABC:Genesis 1:3-5", 0}}},
      {"", "Rom", nullptr, 0, {{"ABC:Romans 8", 0}}},
      {"the", nullptr, "XYZ", 0, {{"XYZ:Genesis 1:3", 4}, {"XYZ:Jude", 12}}},
      {"~ABC~", nullptr, nullptr, 0, {}},
      {"FAITH", nullptr, nullptr, 0, {{"XYZ:Jude", 16}}},
      {"nothing shall separate us at all", nullptr, nullptr, 0, {}},
      {"",
       nullptr,
       nullptr,
       VX_SEARCH_ALL_WORDS,
       {{"ABC:Genesis 1:1", 0},
        {"XYZ:Genesis 1:3", 0},
        {"ABC:Genesis 1:3-5", 0},
        {"ABC:Romans 8", 0},
        {"XYZ:Jude", 0}}},
  };
  for (const SearchCase& c : cases) {
    const PassageBlock block =
        TakePassageBlock(VxSearchNotes(c.text, c.passage, c.code, c.flags, 0));
    ASSERT_TRUE(block.ok) << c.text;
    EXPECT_EQ(HitsOf(block), c.expected) << "\"" << c.text << "\" flags " << c.flags;
    EXPECT_EQ(block.header.flags, 0u) << "complete";
  }
  const PassageBlock withText = TakePassageBlock(VxSearchNotes("dark", nullptr, "ABC", 0, 5));
  ASSERT_EQ(withText.notes.size(), 1u);
  EXPECT_EQ(withText.notes[0].text, "light");
  EXPECT_EQ(withText.notes[0].noteLength, 18u);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The folded search folds an ASCII note eight bytes at a time: a letter folds at every place of
// such a word, and the bytes beside A-Z and a-z (@ [ ` {) never fold. A note that is not UTF-8
// reads as Windows-1252, whose letters fold too: 0xC1 is "Á", found by "á" (0xE1), and 0xDA "Ú".
TEST_F(PassageSearchTest, FoldingTurnsLettersAtEveryPlaceAndNothingBesideThem) {
  for (int offset = 0; offset < 10; ++offset) {
    Save("ABC", "Ps 119:" + std::to_string(offset + 1), std::string(offset, '.') + "Zq@[");
  }
  Save("XYZ", "Ps 2:1", "@@@@@@@@@@[[[[[[[[[[\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xDA\xDA");
  Hits letters;
  for (int offset = 0; offset < 10; ++offset) {
    letters.push_back({"ABC:Psalms 119:" + std::to_string(offset + 1), offset});
  }
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("zQ@[", "Ps 119", nullptr, 0, 0))), letters);
  for (const char* unfolded : {"`", "{", "a\xC1"}) {
    EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes(unfolded, "Ps 2", nullptr, 0, 0))), Hits{})
        << unfolded;
  }
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("\xE1", "Ps 2", nullptr, 0, 0))),
            (Hits{{"XYZ:Psalms 2:1", 20}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("\xFA", "Ps 2", nullptr, 0, 0))),
            (Hits{{"XYZ:Psalms 2:1", 28}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("\xC1\xDA", "Ps 2", nullptr, 0, 0))),
            (Hits{{"XYZ:Psalms 2:1", 27}}));
}

// Case folds by Unicode's folding in every script that has case, and the offset is the byte of the
// note where the match begins, however many bytes the folded characters take.
TEST_F(PassageSearchTest, CaseFoldsInEveryScriptWithCase) {
  Save("ABC", "Gen 1:1", "Μακάριος ἀνήρ");
  Save("ABC", "Gen 1:2", "Auszug aus ÄGYPTEN");
  Save("ABC", "Gen 1:3", "ПРАВДА и мир");
  Save("ABC", "Gen 1:4", "\xE2\x84\xAA is the Kelvin sign, then kelvin");
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("ΜΑΚΆΡΙΟΣ", "Gen 1", nullptr, 0, 0))),
            (Hits{{"ABC:Genesis 1:1", 0}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("ägypten", "Gen 1", nullptr, 0, 0))),
            (Hits{{"ABC:Genesis 1:2", 11}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("правда", "Gen 1", nullptr, 0, 0))),
            (Hits{{"ABC:Genesis 1:3", 0}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("sign", "Gen 1", nullptr, 0, 0))),
            (Hits{{"ABC:Genesis 1:4", 18}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(VxSearchNotes("k is", "Gen 1", nullptr, 0, 0))),
            (Hits{{"ABC:Genesis 1:4", 0}}));
  EXPECT_EQ(HitsOf(TakePassageBlock(
                VxSearchNotes("ΜΑΚΆΡΙΟΣ", "Gen 1", nullptr, VX_SEARCH_MATCH_CASE, 0))),
            Hits{});
}

TEST_F(PassageSearchTest, ATooLongTextOrAPassageThatNamesNoVersesIsRefused) {
  const std::string tooLong(VX_SEARCH_TEXT_MAX + 1, 'a');
  EXPECT_EQ(VxSearchNotes(tooLong.c_str(), nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(VxSearchNotes("a", "nonsense", nullptr, 0, 0), 0);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[0].text.find("is longer than 255 bytes."), std::string::npos);
  EXPECT_NE(boxes.boxes[1].text.find("names no verses."), std::string::npos);
}

struct QuitCounter {
  int asked = 0;
  int stopAt = 0;  // the answer that stops; 0: never
  std::vector<std::string> progress;
};

uint16_t CountingQuit(void* user, const char* progress) {
  auto& counter = *static_cast<QuitCounter*>(user);
  counter.progress.push_back(progress);
  return ++counter.asked == counter.stopAt ? 1 : 0;
}

// 450 notes on Psalms in one file beside the fixture's: the search reads them in steps and asks
// the quit handler between steps; stopped at its first question, it gives what it found until then.
TEST_F(PassageSearchTest, TheQuitHandlerStopsTheSearchWithWhatItFoundSoFar) {
  SaveVerseNotes({"ABC"}, 19, 450, "a psalm");

  QuitCounter complete;
  VxSetQuitHandler(CountingQuit, &complete);
  const PassageBlock all = TakePassageBlock(VxSearchNotes("psalm", nullptr, "ABC", 0, 0));
  EXPECT_EQ(all.header.flags, 0u);
  EXPECT_EQ(all.notes.size(), 450u);
  EXPECT_GE(complete.asked, 1);

  QuitCounter stopping{0, 1, {}};
  VxSetQuitHandler(CountingQuit, &stopping);
  const PassageBlock stopped = TakePassageBlock(VxSearchNotes("psalm", nullptr, nullptr, 0, 0));
  EXPECT_EQ(stopped.header.flags, unsigned{VX_RESULT_STOPPED});
  EXPECT_EQ(stopping.asked, 1);
  EXPECT_GT(stopped.notes.size(), 0u);
  EXPECT_LT(stopped.notes.size(), 450u);
  // The hits found are the first in Bible order: the search went through the keys in order.
  for (std::size_t i = 0; i < stopped.notes.size(); ++i) {
    EXPECT_EQ(stopped.notes[i].Named(), all.notes[i].Named());
  }
  EXPECT_EQ(stopping.progress.at(0).rfind("ABC:Psalms ", 0), 0u) << stopping.progress.at(0);
  EXPECT_TRUE(boxes.boxes.empty());
}

// 1,000 notes that begin on Gen 1:1 and end after it: a search of Gen 1:1 finds them in the range
// tables. It asks the quit handler before it has read them all, as between any steps, and stops.
TEST_F(PassageSearchTest, TheQuitHandlerIsAskedBeforeTheNotesReachingPastThePassageAreAllRead) {
  std::vector<std::string> requests;
  for (uint16_t chapter = 1; requests.size() < 1000; ++chapter) {
    for (uint16_t verse = 1; verse <= NUMOFVERSES(1, chapter) && requests.size() < 1000; ++verse) {
      if (chapter == 1 && verse == 1) continue;
      const VerseRefRecord record{1, chapter, verse};
      requests.push_back(std::string("ABC Gen 1:1-") + GETREFTEXT(&record));
    }
  }
  std::vector<VxNoteToSave> batch;
  for (const std::string& request : requests) batch.push_back({request.c_str(), "the word"});
  ASSERT_EQ(VxSaveNotes(batch.data(), static_cast<uint32_t>(batch.size())), 1000u);
  ASSERT_EQ(TakePassageBlock(VxSearchNotes("word", "Gen 1:1", nullptr, 0, 0)).notes.size(), 1000u);

  QuitCounter stopping{0, 1, {}};
  VxSetQuitHandler(CountingQuit, &stopping);
  const PassageBlock stopped = TakePassageBlock(VxSearchNotes("word", "Gen 1:1", nullptr, 0, 0));
  EXPECT_EQ(stopped.header.flags, unsigned{VX_RESULT_STOPPED});
  EXPECT_EQ(stopping.asked, 1);
  EXPECT_LT(stopped.notes.size(), 1000u);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vellix
