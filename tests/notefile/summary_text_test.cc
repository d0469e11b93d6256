// Reading the code and the flag from summary texts, and the default summary of a new file.
#include "notefile/summary_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vellix {
namespace {

TEST(SummaryTextTest, FlagFromTheTwoNumbers) {
  struct Case {
    std::string summary;
    std::uint16_t flag;
  };
  const Case cases[] = {
      {"^^~DEF~@@<0<>0>", 0},
      {"^^~DEF~@@<0<>7>", 1},
      {"^^~DEF~@@<2<>0>", 1},
      {"^^~DEF~@@<3<", 3},           // no ">" pair after the second "<": the first number itself
      {"^^~DEF~@@<3<>", 3},          // one ">" only
      {"^^~DEF~@@<300000<", 37856},  // 16 bits of 300000
      {"^^~DEF~@@<65536<>0>", 0},    // 16 bits of 65536 are 0
      {"^^~DEF~@@<<>>", 0},          // empty numbers count as 0
      {"^^~DEF~@@< +4x<>0>", 1},     // blanks and a sign, digits up to the first other character
      {"^^~DEF~@@<-1<", 65535},
      {"^^~DEF~@@<0<xx>5>0>", 1},  // the second number lies between the first two ">"s after
      {"^^~DEF~@@<7", 0},          // no second "<"
      {"", 0},
      {"no numbers", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryFlagOfText(c.summary), c.flag) << c.summary;
}

TEST(SummaryTextTest, CodeBetweenTheFirstTwoTildes) {
  struct Case {
    std::string summary;
    std::string code;
    bool ok;
  };
  const Case cases[] = {
      {"^^~DEF~@@<0<>0>", "DEF", true},
      {"~ABCD~", "ABCD", true},
      {"~~", "", true},
      {"^^~DEF", "", true},  // no second "~"
      {"no tilde", "", true},
      {"~A~B~C~", "A", true},
      {"~ABCDE~", "", false},
      {"~" + std::string(40000, 'X') + "~", "", false},
  };
  for (const Case& c : cases) {
    NoteFileCode code;
    code.Assign("OLD");
    const Status read = SetCodeOfText(c.summary, code);
    EXPECT_EQ(read.ok(), c.ok) << c.summary.substr(0, 20);
    EXPECT_EQ(code.View(), c.code);
  }
}

TEST(SummaryTextTest, DefaultSummaryCarriesAThreeCharacterCode) {
  EXPECT_EQ(DefaultSummaryText("GENESIS"), "^^~GEN~@@<0<>0>");
  EXPECT_EQ(DefaultSummaryText("AB"), "^^~AB_~@@<0<>0>");
  EXPECT_EQ(DefaultSummaryText(""), "^^~___~@@<0<>0>");
  EXPECT_EQ(DefaultSummaryText("~<>X"), "^^~___~@@<0<>0>");
  for (const char* name : {"GENESIS", "AB", "A~B", "<<<<"}) {
    NoteFileCode code;
    ASSERT_TRUE(SetCodeOfText(DefaultSummaryText(name), code).ok());
    EXPECT_EQ(code.View().size(), 3u) << name;
    EXPECT_EQ(SummaryFlagOfText(DefaultSummaryText(name)), 0);
  }
}

}  // namespace
}  // namespace vellix
