// How vellix reads numbers from the command line and quotes a user's text on standard error.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "text/decimal_number.h"
#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

struct DecimalCase {
  std::string text;
  std::optional<std::uint64_t> value;
};

const DecimalCase kDecimalCases[] = {
    {"0", 0},
    {"255", 255},
    {"010", 10},  // decimal, not octal
    {"65535", 65535},
    {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
    {"18446744073709551616", std::numeric_limits<std::uint64_t>::max()},
    {"99999999999999999999999999", std::numeric_limits<std::uint64_t>::max()},
    {"", std::nullopt},
    {"+1", std::nullopt},
    {"-1", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"0x10", std::nullopt},
    {"1e3", std::nullopt},
    {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit three
};

TEST(VellixDecimalTest, ReadsDigitsOnly) {
  for (const DecimalCase& decimal : kDecimalCases) {
    EXPECT_EQ(ParseDecimal(decimal.text), decimal.value) << decimal.text;
  }
}

struct QuoteCase {
  std::string text;
  std::string quoted;
};

const QuoteCase kQuoteCases[] = {
    {"", R"("")"},
    {"Gen 1:1", R"("Gen 1:1")"},
    {"a\"b\\c", R"("a\"b\\c")"},
    {"\x01\n\x1b\x7f", R"("\x01\x0a\x1b\x7f")"},
    {"G\xc3\xa9n", R"("G\xc3\xa9n")"},
    {std::string(kQuotedTextLimit, 'A'), "\"" + std::string(kQuotedTextLimit, 'A') + "\""},
    {std::string(kQuotedTextLimit + 1, 'A'),
     "\"" + std::string(kQuotedTextLimit, 'A') + "\"... (61 bytes)"},
};

TEST(VellixQuotedTextTest, QuotesPrintableAsciiOnly) {
  for (const QuoteCase& quote : kQuoteCases) {
    EXPECT_EQ(QuotedText(quote.text), quote.quoted);
  }
}

}  // namespace
}  // namespace vellix::cli
