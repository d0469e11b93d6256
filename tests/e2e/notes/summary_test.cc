// SAVESUMMARYINFO and GETSUMMARY by file name, and what the summary record decides: the code a
// file is addressed by and its summaryFlag, both read when the file is opened.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "note_set_fixture.h"

namespace vellix {
namespace {

using SummaryTest = NoteSetTestBase;

// A file that is not there yet and a created one answer differently, and the block size tells the
// two apart: 50 bytes for the fallback, 30000 for a summary read from the file.
TEST_F(SummaryTest, GetSummaryOfAFileWithoutOneGivesTheFallback) {
  const VxHandle fresh = GETSUMMARY("fresh");
  EXPECT_EQ(VxGlobalSize(fresh), 50u);
  EXPECT_EQ(TakeBlockText(fresh), "^^~DEF~@@<0<>0>");
  EXPECT_TRUE(std::filesystem::exists(folder.NotePath("fresh"))) << "created empty";

  Create("alpha");
  // Nothing was saved here, so the code ALP can only come from the name the file was created with.
  const VxHandle made = GETSUMMARY("alpha");
  EXPECT_EQ(VxGlobalSize(made), 30000u);
  EXPECT_EQ(TakeBlockText(made), "^^~ALP~@@<0<>0>");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SummaryTest, SaveSummaryInfoStoresTheTextAndLeavesTheBlockToTheCaller) {
  const VxHandle text = MakeTextBlock("^^~NEW~lead and middle@@<0<>0>");
  SAVESUMMARYINFO("made", text);
  // The block is read after the call, so this fails if SAVESUMMARYINFO frees or changes it.
  EXPECT_EQ(TakeBlockText(text), "^^~NEW~lead and middle@@<0<>0>") << "still the caller's";
  EXPECT_EQ(TakeBlockText(GETSUMMARY("made")), "^^~NEW~lead and middle@@<0<>0>");
  OpenList("made");
  // The request finds the file by NEW, which shares nothing with the file name, so the code must
  // come from the stored text.
  EXPECT_EQ(SAVENOTE("NEW Gen 1:1", "reachable by its new code"), 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The code and summaryFlag of an open file are read once, when it is opened.
TEST_F(SummaryTest, ANewSummaryTakesEffectWhenTheFilesAreOpenedAgain) {
  Create("alpha");
  OpenList("alpha");
  // Both things under test change at once: the code from ALP to XYZ, and the second number from 0
  // to 1.
  const VxHandle text = MakeTextBlock("^^~XYZ~@@<0<>1>");
  SAVESUMMARYINFO("alpha", text);
  VxGlobalFree(text);
  // 7 is a value no expectation here accepts, so the check fails if GETNOTE leaves the flag
  // unwritten when it finds no note.
  uint16_t flag = 7;
  EXPECT_EQ(GETNOTE("ALP Gen 1:1", nullptr, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(SAVENOTE("XYZ Gen 1:1", "not yet"), 0);

  Reopen();
  EXPECT_EQ(SAVENOTE("ALP Gen 1:1", "gone"), 0);
  EXPECT_EQ(SAVENOTE("XYZ Gen 1:1", "now"), 1);
  EXPECT_EQ(GETNOTE("XYZ Gen 1:1", nullptr, &flag) != 0, true);
  EXPECT_EQ(flag, 1);
}

TEST_F(SummaryTest, TheFlagComesFromTheSummarysTwoNumbers) {
  struct Case {
    std::string summary;
    uint16_t flag;
  };
  // A second number of 7 gives 1, not 7, while a lone first number of 3 comes through as 3. A
  // negative first number gives 1, and no numbers at all give 0.
  const Case cases[] = {{"^^~ABC~@@<0<>0>", 0},
                        {"^^~ABC~@@<0<>7>", 1},
                        {"^^~ABC~@@<3<", 3},
                        {"^^~ABC~@@", 0},
                        {"^^~ABC~@@< -2<>0>", 1}};
  Create("alpha");
  OpenList("alpha");
  for (const Case& c : cases) {
    // Exactly one save may succeed: ALP in the first round, ABC in later ones, because the
    // previous round stored that code. The open file keeps its code until Reopen, so the order of
    // the two calls does not matter.
    ASSERT_EQ(
        SAVENOTE("ABC Summary", c.summary.c_str()) + SAVENOTE("ALP Summary", c.summary.c_str()), 1);
    Reopen();
    uint16_t flag = 7;
    TakeBlockText(GETNOTE("ABC Summary", nullptr, &flag));
    EXPECT_EQ(flag, c.flag) << c.summary;
  }
}

TEST_F(SummaryTest, ACodeFieldLongerThanFourCharactersIsRefused) {
  const VxHandle text = MakeTextBlock("^^~ABCDE~@@<0<>0>");
  SAVESUMMARYINFO("alpha", text);
  VxGlobalFree(text);
  OpenList("alpha");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("\"ABCDE\""), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].caption, folder.NotePath("alpha"));
  // Cutting ABCDE to three characters would make this request succeed.
  EXPECT_EQ(SAVENOTE("ABC Gen 1:1", "cut code"), 0) << "no code is cut to fit";
}

TEST_F(SummaryTest, ASummaryThatCannotBeReadFromItsBlockIsRefused) {
  Create("alpha");
  SAVESUMMARYINFO("alpha", 0);
  // All five bytes are filled, leaving no zero inside the block.
  const VxHandle unterminated = VxGlobalAlloc(0, 5);
  std::memcpy(VxGlobalLock(unterminated), "ABCDE", 5);
  VxGlobalUnlock(unterminated);
  SAVESUMMARYINFO("alpha", unterminated);
  VxGlobalFree(unterminated);
  // With its terminator this text needs 30001 bytes, one character over the limit.
  const VxHandle tooLong = MakeTextBlock(std::string(30000, 's'));
  SAVESUMMARYINFO("alpha", tooLong);
  VxGlobalFree(tooLong);

  const std::vector<std::string> texts = boxes.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "GlobalLock Error in SaveSummaryInfo: Could not lock hMem");
  EXPECT_NE(texts[1].find("no terminating zero"), std::string::npos);
  EXPECT_NE(texts[2].find("at most 29999 characters"), std::string::npos);
  // None of the three refused calls may have touched the summary Create made.
  EXPECT_EQ(TakeBlockText(GETSUMMARY("alpha")), "^^~ALP~@@<0<>0>");
}

}  // namespace
}  // namespace vellix
