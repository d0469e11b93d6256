// The string type, the case mode of comparisons, and number reading.
#include <gtest/gtest.h>

#include <string>

#include "scripture/inline_string.h"
#include "scripture/number_reading.h"
#include "scripture/text_compare.h"

namespace vellix {
namespace {

// The appends are chained, so the last expectation on the first text checks a heap-sized append
// and both ends of the 32-bit number range together: 0 must still print one digit, and 4294967295
// all ten.
TEST(InlineStringTest, GrowsPastItsInlineRoomAndKeepsItsText) {
  InlineString text("abc");
  const std::string longText(500, 'x');
  text.Append(longText).AppendNumber(0).AppendNumber(4294967295u);
  EXPECT_EQ(text.View(), "abc" + longText + "04294967295");
  InlineString copy = text;
  InlineString moved = std::move(copy);
  EXPECT_EQ(moved.View(), text.View());
  // Removing 3 takes off "abc", and keeping 2 of the 500 x's leaves "xx".
  moved.RemoveFirst(3);
  moved.KeepFirst(2);
  EXPECT_EQ(moved.View(), "xx");
  // Asking for 10 of the 2 characters left empties the string rather than running past its end.
  moved.RemoveFirst(10);
  EXPECT_TRUE(moved.empty());
  InlineString small("short");
  // Assignment is checked in both directions: a long text over a short one, then a short one over
  // the long one.
  small = text;
  EXPECT_EQ(small.View(), text.View());
  small = InlineString("again");
  EXPECT_EQ(small.View(), "again");
}

// A moved-from string once kept the capacity of the heap buffer it gave away, so appending to it
// wrote that far into its inline room (AddressSanitizer reports the overflow).
TEST(InlineStringTest, AMovedFromStringIsEmptyAndTakesAppendsWithinItsRoom) {
  const std::string longText(3 * InlineString::kInlineCapacity, 'x');
  const auto expectReusable = [&](InlineString& from, const InlineString& to, const char* how) {
    EXPECT_EQ(to.View(), longText) << how;
    EXPECT_TRUE(from.empty()) << how;
    from.Append(longText).Append('y');
    EXPECT_EQ(from.View(), longText + "y") << how;
  };
  InlineString constructedFrom(longText);
  const InlineString constructed(std::move(constructedFrom));
  expectReusable(constructedFrom, constructed, "constructed");  // NOLINT(bugprone-use-after-move)
  InlineString assignedFrom(longText);
  InlineString assigned("before");
  assigned = std::move(assignedFrom);
  expectReusable(assignedFrom, assigned, "assigned");  // NOLINT(bugprone-use-after-move)
  InlineString small("short");
  InlineString took(std::move(small));
  EXPECT_EQ(took.View(), "short");
  // The result must be "again" and not "shortagain", so a move also empties a string with a short
  // text.
  small.Append("again");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(small.View(), "again");
}

// The mode is set through a free function and outlasts the test, so the last line puts back
// kIgnoreCase for tests that run later in this process.
TEST(TextCompareTest, CaseModeDecidesEqualityAndSearch) {
  SetCaseMode(CaseMode::kIgnoreCase);
  EXPECT_TRUE(TextEquals("GeNeSiS", "genesis"));
  EXPECT_FALSE(TextEquals("\xc9", "\xe9"));  // only ASCII letters fold
  // '[' (0x5B) and '{' (0x7B) differ only in bit 0x20, as 'A' and 'a' do, so folding by that bit
  // alone would wrongly match them.
  EXPECT_FALSE(TextEquals("[", "{"));
  EXPECT_EQ(TextFind("In The Beginning", "the"), 3u);
  EXPECT_EQ(TextFind("abc", ""), 0u);
  EXPECT_EQ(TextFind("abc", "abcd"), std::string_view::npos);
  SetCaseMode(CaseMode::kMatchCase);
  EXPECT_FALSE(TextEquals("GeNeSiS", "genesis"));
  EXPECT_EQ(TextFind("In The Beginning", "the"), std::string_view::npos);
  EXPECT_EQ(TextFind("In The Beginning", "The"), 3u);
  SetCaseMode(CaseMode::kIgnoreCase);
}

struct NumberCase {
  std::string text;
  std::uint8_t low8;
};

TEST(NumberReadingTest, LowEightBitsOfTheNumberWritten) {
  // 432 - 256 = 176, and -1 in two's complement ends in 255. A run of nines gives 255 too, since
  // 10^20 is a multiple of 256 and one less ends in 255. At most one sign counts, and a digit must
  // follow it directly.
  const NumberCase cases[] = {
      {"0", 0},
      {"7", 7},
      {"257", 1},
      {"432", 176},
      {"  \t\n\v\f\r12", 12},
      {"+5", 5},
      {"-1", 255},
      {"--1", 0},
      {"+-1", 0},
      {"", 0},
      {"x12", 0},
      {"12x3", 12},
      {"1 2", 1},
      {"- 1", 0},
      {"99999999999999999999", 255},
      {std::string(20000, '9'), 255},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(static_cast<std::uint8_t>(ReadNumber(c.text)), c.low8) << '"' << c.text.substr(0, 30);
  }
  // 65543 - 65536 = 7, so the low 16 bits are right as well.
  EXPECT_EQ(static_cast<std::uint16_t>(ReadNumber("65543")), 7);
}

}  // namespace
}  // namespace vellix
