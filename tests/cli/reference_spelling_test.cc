// The spellings of references that vellix rewrites into the library's grammar, and the texts it
// refuses rather than reading them in part.
#include "passages/reference_spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passages/people_text.h"
#include "text/spelling_distance.h"

namespace vellix::cli {
namespace {

// Runs tables of short texts through the reference reader and its helpers and compares the results
// with values written out by hand. Accepted references come back as full passages; refused ones
// come back with no passages and a reason in words. Smaller tests cover the flags of a reading,
// the wording of a psalm for display, the recognition of a chapter and verse without a book, and
// the edit distance behind spelling suggestions. Expectations do not stop a loop, so one run
// reports each failing row.
struct SpellingCase {
  const char* text;
  std::vector<std::string> passages;  // empty: refused
  // Compared for accepted rows only. False does not mean the text equals the passage: "genesis
  // 1:1" and "Gen 1:1." are both false.
  bool rewritten;
  std::string problem;  // a part of the refusal's reason
};

// A semicolon starts a new passage, and a part without a book takes the one before: "Gen 1:1; 2:3"
// gives Genesis 1:1 and Genesis 2:3. One bad part refuses the whole text. Ranges of chapters are
// widened to their verses, so "Matt 5-7" ends at 7:29. The dash literals are split before the 5
// because a hex escape would otherwise take that digit as its own.
const SpellingCase kSpellingCases[] = {
    // As the library reads them: nothing to show.
    {"Gen 1:1-5", {"Genesis 1:1-Genesis 1:5"}, false, ""},
    {"genesis 1:1", {"Genesis 1:1"}, false, ""},
    {"Ps 119", {"Psalms 119"}, false, ""},
    {"Jude 3", {"Jude 1:3"}, false, ""},
    {"Jude", {"Jude"}, false, ""},
    {"Song of Solomon 2:1", {"Song of Solomon 2:1"}, false, ""},
    {"Gen 50:1-Exod 1:5", {"Genesis 50:1-Exodus 1:5"}, false, ""},
    {"Gen 1:1-2:3", {"Genesis 1:1-Genesis 2:3"}, false, ""},
    {"Gen 1:1,5", {"Genesis 1:1-Genesis 1:5"}, false, ""},
    // Rewritten.
    {"Gen 1:1\xe2\x80\x93"
     "5",
     {"Genesis 1:1-Genesis 1:5"},
     true,
     ""},
    {"Gen 1:1\xe2\x80\x94"
     "5",
     {"Genesis 1:1-Genesis 1:5"},
     true,
     ""},
    {"Gen 1:1 - 5", {"Genesis 1:1-Genesis 1:5"}, true, ""},
    {"Gen 1.1", {"Genesis 1:1"}, true, ""},
    {"Gen. 1:1", {"Genesis 1:1"}, true, ""},
    {"Gen 1:1.", {"Genesis 1:1"}, false, ""},
    {"1Cor 13", {"1 Corinthians 13"}, true, ""},
    {"I Cor 13", {"1 Corinthians 13"}, true, ""},
    {"II Kings 2", {"2 Kings 2"}, true, ""},
    {"1 Jn 1:9", {"1 John 1:9"}, true, ""},
    {"Phlm 2", {"Philemon 1:2"}, true, ""},
    {"Matt 5-7", {"Matthew 5:1-Matthew 7:29"}, true, ""},
    {"Rom 8-9", {"Romans 8:1-Romans 9:33"}, true, ""},
    {"Gen-Exod", {"Genesis 1:1-Exodus 40:38"}, true, ""},
    {"Gen 1:1; 2:3", {"Genesis 1:1", "Genesis 2:3"}, true, ""},
    {"Gen 1; Exod 2:1-3", {"Genesis 1", "Exodus 2:1-Exodus 2:3"}, true, ""},
    {"Rom 8:28a", {"Romans 8:28"}, false, ""},  // as the library reads it; the letter is told
    {"SoS 2:1", {"Song of Solomon 2:1"}, true, ""},
    {"Qoh 1", {"Ecclesiastes 1"}, true, ""},
    // Refused, with the reason.
    {"Rom 8:28ff", {}, false, "\"ff\" after \"Rom 8:28\" is no part of a reference"},
    {"Gen 1:1x", {}, false, "\"x\" after \"Gen 1:1\""},
    {"Gen 1:1ab", {}, false, "\"ab\" after \"Gen 1:1\""},
    {"Genisis 1:1", {}, false, "there is no book \"Genisis\"; did you mean Genesis?"},
    {"Ps 23:1-7", {}, false, "Psalms 23 has 6 verses"},
    {"Jude 2:1", {}, false, "Jude has 1 chapter"},
    {"Ps 119:432", {}, false, "Psalms 119 has 176 verses"},
    {"Gen 0:1", {}, false, "Genesis has 50 chapters"},
    {"Summary", {}, false, "there is no book \"Summary\""},
    {"3:16", {}, false, "names no book"},
    {"Gen 1:1-", {}, false, "nothing follows the \"-\""},
    {"Gen 1:1; Hezekiah 2", {}, false, "in \" Hezekiah 2\", there is no book"},
    {"", {}, false, "it is empty"},
};

TEST(VellixReferenceSpellingTest, ReadsTheWholeTextOrSaysWhyNot) {
  for (const SpellingCase& spelling : kSpellingCases) {
    const ReferenceReading reading = ReadReference(spelling.text);
    EXPECT_EQ(reading.passages, spelling.passages) << spelling.text;
    if (spelling.passages.empty()) {
      // Needed beside the search below, since an empty expected reason would be found in any text.
      EXPECT_FALSE(reading.problem.empty()) << spelling.text;
      EXPECT_NE(reading.problem.find(spelling.problem), std::string::npos)
          << spelling.text << ": " << reading.problem;
    } else {
      EXPECT_EQ(reading.problem, "") << spelling.text;
      EXPECT_EQ(reading.rewritten, spelling.rewritten) << spelling.text;
    }
  }
}

// The notices of a reading: a comma, which the library reads as a range, and a verse's letter.
TEST(VellixReferenceSpellingTest, MarksACommaAndAVerseLetter) {
  const ReferenceReading comma = ReadReference("Gen 1:1,3");
  EXPECT_EQ(comma.passages, std::vector<std::string>{"Genesis 1:1-Genesis 1:3"});
  EXPECT_TRUE(comma.comma);
  EXPECT_FALSE(comma.letter);
  // The letter sits on the first verse of a range; it is dropped from the passage, and the end 30
  // takes chapter 8 from the start.
  const ReferenceReading letter = ReadReference("Rom 8:28b-30");
  EXPECT_EQ(letter.passages, std::vector<std::string>{"Romans 8:28-Romans 8:30"});
  EXPECT_TRUE(letter.letter);
  // The flag follows the written text: a hyphen also makes a range, yet leaves it unset.
  EXPECT_FALSE(ReadReference("Gen 1:1-3").comma);
}

// One psalm as people write it, only where it is one psalm.
TEST(VellixPeopleTextTest, OnePsalmIsAPsalm) {
  // Each pair is the library's text, then the people's. "Psalms 23:1-24:10" spans two psalms and
  // keeps the plural, as does the bare book name.
  const std::pair<const char*, const char*> kCases[] = {
      {"Psalms 23", "Psalm 23"},
      {"Psalms 23:1-6", "Psalm 23:1-6"},
      {"Psalms 150:1 - Proverbs 1:5", "Psalm 150:1 - Proverbs 1:5"},
      {"Psalms", "Psalms"},
      {"Psalms 23:1-24:10", "Psalms 23:1-24:10"},
      {"Genesis 1; Psalms 2", "Genesis 1; Psalm 2"},
  };
  for (const auto& [library, people] : kCases) EXPECT_EQ(PeopleText(library), people) << library;
}

TEST(VellixReferenceSpellingTest, TellsTheChapterAndVerseLeftOfASplitReference) {
  for (const char* alone : {"3:17", "16", "1-5", " 3:16-18 ", "1:1,3"}) {
    EXPECT_TRUE(IsChapterAndVerseAlone(alone)) << alone;
  }
  // Digits must come first and nothing but a reference may follow, so "-5" and "3:17 is the verse"
  // fail, while outer spaces pass above.
  for (const char* text : {"", "a note", "3:17 is the verse", "Gen 1:1", "-5"}) {
    EXPECT_FALSE(IsChapterAndVerseAlone(text)) << text;
  }
}

TEST(VellixSpellingDistanceTest, FindsTheNearestOfCandidates) {
  // Case costs nothing: only the second "i" against "e" counts.
  EXPECT_EQ(SpellingDistance("Genisis", "genesis"), 1u);
  EXPECT_EQ(SpellingDistance("", "abc"), 3u);
  EXPECT_EQ(SpellingDistance("kitten", "sitting"), 3u);
  const std::vector<std::string> codes = {"MYN", "SER", "STU"};
  EXPECT_EQ(NearestSpelling("MYM", codes), "MYN");
  // XYZ shares its Y with MYN, so it is two substitutions from it and three from the other codes;
  // two edits already give no suggestion for three letters.
  EXPECT_EQ(NearestSpelling("XYZ", codes), std::nullopt) << "three edits are too many";
  EXPECT_EQ(NearestSpelling("M", codes), std::nullopt) << "a word of one letter is near anything";
}

}  // namespace
}  // namespace vellix::cli
