// FINDTEXT as a host calls it: one note, note by note through one file or all files, the state
// kept between calls, the poll of Should_I_Quit, and the caller's buffers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "lookup_fixture.h"
#include "support/quit_handler_recorder.h"

namespace vellix {
namespace {

// The caller's noteRef buffer, with room beyond the 25 bytes a hit may write, filled with a
// marker so that a write past them shows.
struct NoteRef {
  explicit NoteRef(std::string_view text = "") { Set(text); }
  void Set(std::string_view text) {
    bytes.fill('#');
    text.copy(bytes.data(), text.size());
    bytes[text.size()] = '\0';
  }
  std::string Text() const { return std::string(bytes.data(), ::strnlen(bytes.data(), 25)); }
  std::array<char, 64> bytes;
};

class TextSearchTest : public LookupTestBase {
 protected:
  int16_t Find(const char* search, uint16_t mode, uint16_t matchCase = 0) {
    return FINDTEXT(search, ref.bytes.data(), mode, matchCase);
  }
  // Saves the texts on Genesis 1:1, 1:2, ... in the file with the code.
  static void SaveVerses(std::string_view code, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Save(code, "Gen 1:" + std::to_string(i + 1), texts[i]);
    }
  }

  NoteRef ref;
};

TEST_F(TextSearchTest, OneNoteGivesItsMatchesOneAfterAnother) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 1:1-5", "Grace upon grace, and grace again");
  ref.Set("ABC Gen 1:1-5");
  EXPECT_EQ(Find("grace", 1, 1), 11);
  EXPECT_EQ(Find("grace", 2, 1), 22);
  EXPECT_EQ(Find("grace", 2, 1), -1);
  EXPECT_EQ(Find("grace", 1, 0), 0) << "without regard to case";
  EXPECT_EQ(Find("GRACE", 2, 0), 11);
  EXPECT_EQ(Find("", 1, 0), 0);
  EXPECT_EQ(ref.Text(), "ABC Gen 1:1-5") << "modes 1 and 2 write nothing";
  // Any separator; a code, a note or a reference that names nothing finds nothing.
  for (const char* missing :
       {"abc Gen 1:1-5", "XYZ Gen 1:1-5", "ABC Gen 1:1", "ABC nonsense", "ABC", "AB", ""}) {
    ref.Set(missing);
    EXPECT_EQ(Find("grace", 1), -1) << missing;
  }
  ref.Set("ABC-Genesis 1:1-5");
  EXPECT_EQ(Find("again", 1), 28);
  // Any other mode gives the last position stored and searches nothing.
  EXPECT_EQ(Find("grace", 7), 28);
  EXPECT_EQ(Find("grace", 0), 28);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TextSearchTest, OneFileIsSearchedNoteByNoteAndEachHitCanBeSearchedFurther) {
  OpenFiles({"ABC", "XYZ"});
  SaveVerses("ABC", {"nothing here", "the light shines", "light and light", "dark"});
  Save("XYZ", "Gen 1:1", "light");
  ref.Set("ABC");
  EXPECT_EQ(Find("light", 3), 4);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:2");
  EXPECT_EQ(Find("light", 4), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:3");
  // The hit names its note: mode 2 goes on inside it after the hit.
  EXPECT_EQ(Find("light", 2), 10);
  EXPECT_EQ(Find("light", 2), -1);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:3");
  // Searching one note leaves the search through the file where it was.
  EXPECT_EQ(Find("a", 4), 1);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:4");
  EXPECT_EQ(Find("a", 4), -1);
  EXPECT_EQ(Find("a", 4), -1);
  // Mode 4 writes the code it is given.
  ref.Set("ABC");
  EXPECT_EQ(Find("light", 3), 4);
  ref.Set("QQQ");
  EXPECT_EQ(Find("light", 4), 0);
  EXPECT_EQ(ref.Text(), "QQQ:Genesis 1:3");
  ref.Set("NOP");
  EXPECT_EQ(Find("light", 3), -1) << "no open file has the code";
  EXPECT_EQ(Find("light", 4), -1);
  EXPECT_EQ(ref.Text(), "NOP");
}

TEST_F(TextSearchTest, TheSummaryRecordIsNeverReported) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 1:1", "a note");
  ref.Set("ABC");
  EXPECT_EQ(Find("~ABC~", 3), -1);
  EXPECT_EQ(ref.Text(), "ABC");
  EXPECT_EQ(Find("", 3), 0) << "the empty text matches the first note after the summary";
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:1");
  ref.Set("ABC Summary");
  EXPECT_EQ(Find("~ABC~", 1), 2) << "named, the summary is searched like any note";
}

TEST_F(TextSearchTest, AllFilesAreSearchedInListOrder) {
  OpenFiles({"ABC", "DEF", "XYZ"});
  Save("ABC", "Gen 1:1", "Alpha");
  Save("XYZ", "Gen 1:1", "alpha");
  Save("XYZ", "Gen 5:5-7", "beta alpha");
  Save("XYZ", "Gen 5:6", "gamma");
  EXPECT_EQ(Find("alpha", 5), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:1");
  EXPECT_EQ(Find("alpha", 6), 0);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 1:1");
  EXPECT_EQ(Find("alpha", 6), 5);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 5:5-7");
  EXPECT_EQ(Find("alpha", 6), -1);
  EXPECT_EQ(Find("alpha", 6), -1);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 5:5-7");
  EXPECT_EQ(Find("alpha", 5, 1), 0);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 1:1") << "matching case, Alpha is no match";
  EXPECT_EQ(Find("ALPHA", 5, 1), -1);
}

TEST_F(TextSearchTest, TheQuitHandlerIsAskedEveryTwentyNotesAndAStopResumes) {
  OpenFiles({"ABC"});
  std::vector<std::string> texts(25, "plain");
  texts[19] = "the needle";  // Genesis 1:20
  SaveVerses("ABC", texts);
  QuitHandlerRecorder quit;
  ref.Set("ABC");
  // The summary record and Genesis 1:1 to 1:19 are the first twenty notes without a match.
  EXPECT_EQ(Find("absent", 3), -1);
  EXPECT_EQ(quit.progress, std::vector<std::string>{"ABC:Genesis 1:19"});
  quit.stopAtCall = 2;
  EXPECT_EQ(Find("needle", 3), -2);
  EXPECT_EQ(quit.progress.back(), "ABC:Genesis 1:19");
  EXPECT_EQ(ref.Text(), "ABC") << "a stop writes nothing";
  // The next call goes on with the note after the last one searched.
  EXPECT_EQ(Find("needle", 4), 4);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:20");
  EXPECT_EQ(Find("needle", 4), -1);
  EXPECT_EQ(quit.progress.size(), 2u) << "five notes without a match ask nothing";
}

TEST_F(TextSearchTest, AFileTheHostClosesWhileAskedToQuitIsOpenedAgain) {
  OpenFiles({"ABC"});
  std::vector<std::string> texts(25, "plain");
  texts[21] = "the needle";  // Genesis 1:22, after the first question
  SaveVerses("ABC", texts);
  QuitHandlerRecorder quit;
  quit.onAsk = [this] { ASSERT_EQ(host.Close(*host.Slots().at(0)), 0); };
  host.messages.clear();
  ref.Set("ABC");
  EXPECT_EQ(Find("needle", 3), 4);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:22");
  const intptr_t slot = reinterpret_cast<intptr_t>(host.Slots().at(0));
  EXPECT_EQ(host.messages,
            (std::vector<HostMessage>{{MSG_ACTIVATE_FILE, 0, slot}, {MSG_ACTIVATE_FILE, 0, slot}}));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TextSearchTest, AllFilesAskTheQuitHandlerEveryTenNotes) {
  OpenFiles({"ABC", "XYZ"});
  SaveVerses("ABC", std::vector<std::string>(25, "plain"));
  SaveVerses("XYZ", std::vector<std::string>(4, "plain"));
  QuitHandlerRecorder quit;
  EXPECT_EQ(Find("absent", 5), -1);
  // ABC holds 26 records; the count goes on through XYZ's summary and notes.
  EXPECT_EQ(quit.progress,
            (std::vector<std::string>{"ABC:Genesis 1:9", "ABC:Genesis 1:19", "XYZ:Genesis 1:3"}));
  quit.stopAtCall = 4;
  EXPECT_EQ(Find("plain", 5), 0);
  EXPECT_EQ(Find("absent", 6), -2);
  EXPECT_EQ(quit.progress.back(), "ABC:Genesis 1:11");
  EXPECT_EQ(Find("plain", 6), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:12");
}

TEST_F(TextSearchTest, ANoteDeletedAfterItsHitEndsTheSearchThroughTheFile) {
  OpenFiles({"ABC"});
  SaveVerses("ABC", {"one", "two", "three"});
  ref.Set("ABC");
  EXPECT_EQ(Find("t", 3), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:2");
  Delete("ABC", "Gen 1:2");
  EXPECT_EQ(Find("t", 4), -1) << "the note after the last one is found through its key";
}

TEST_F(TextSearchTest, StoredPositionsAreCheckedAgainstTheFilesOpenNow) {
  OpenFiles({"ABC", "XYZ"});
  Save("XYZ", "Gen 1:1", "word");
  Save("XYZ", "Gen 1:2", "word");
  EXPECT_EQ(Find("word", 5), 0);
  ref.Set("XYZ");
  EXPECT_EQ(Find("word", 3), 0);
  ASSERT_EQ(CLOSEFILES(0), 1);
  EXPECT_EQ(Find("word", 6), -1);
  EXPECT_EQ(Find("word", 4), -1);
  OpenList("abc");
  EXPECT_EQ(Find("word", 6), -1) << "the all-files search had reached the second file";
  EXPECT_EQ(Find("word", 4), -1);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TextSearchTest, TheCallersBuffersAreBounded) {
  OpenFiles({"ABC"});
  Save("ABC", "Gen 50:1-Exod 1:5", "word");
  // A request longer than 149 characters names no note; modes 5 and 6 do not read it.
  std::string longRef = "ABC Gen 50:1-Exod 1:5";
  EXPECT_EQ(FINDTEXT("word", longRef.data(), 1, 0), 0);
  longRef += std::string(200, ' ');
  EXPECT_EQ(FINDTEXT("word", longRef.data(), 1, 0), -1);
  EXPECT_EQ(FINDTEXT("word", longRef.data(), 5, 0), 0);
  EXPECT_EQ(longRef.substr(0, 26), std::string("ABC:Ge 50:1 - Exodus 1:5\0 ", 26));
  // Without a buffer a hit is still found; without a search text the empty text is.
  EXPECT_EQ(FINDTEXT("word", nullptr, 5, 0), 0);
  EXPECT_EQ(FINDTEXT(nullptr, ref.bytes.data(), 5, 0), 0);

  // A code of four characters makes a result one byte longer than the 25 a hit may write.
  const VxHandle summary = MakeTextBlock("^^~ABCD~@@<0<>0>");
  SAVESUMMARYINFO("abc", summary);
  VxGlobalFree(summary);
  Reopen();
  EXPECT_EQ(Find("word", 5), 0);
  EXPECT_EQ(std::string(ref.bytes.data()), "ABCD:Ge 50:1 - Exodus 1:");
  EXPECT_EQ(ref.bytes[25], '#');
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TextSearchTest, ABlockThatCannotBeHadOrLockedStandsForNoNote) {
  OpenFiles({"ABC", "XYZ"});
  SaveVerses("ABC", {"one", "two"});
  SaveVerses("XYZ", {"three"});
  // The first read of ABC fails: the search goes on with the next file, and the empty text,
  // which matches every note, never matches the block that was not read.
  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  EXPECT_EQ(Find("", 5), 0);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 1:1");
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  EXPECT_EQ(Find("", 5), 0);
  EXPECT_EQ(ref.Text(), "XYZ:Genesis 1:1");
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{0, "GlobalLock Error in FindFirst", "Error", MB_OK},
                                      {0, "GlobalAlloc Error in FindFirst", "Error", MB_OK}}));
  // In one file a failed read ends the call; the next call reads the same note again.
  ref.Set("ABC");
  EXPECT_EQ(Find("", 3), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:1");
  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  EXPECT_EQ(Find("", 4), -1);
  EXPECT_EQ(Find("", 4), 0);
  EXPECT_EQ(ref.Text(), "ABC:Genesis 1:2");
}

}  // namespace
}  // namespace vellix
