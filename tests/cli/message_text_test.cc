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
    // A character of UTF-8 is shown as it is; a byte that is no UTF-8, or a C1 control, is not.
    {"G\xc3\xa9n \xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82",
     "\"G\xc3\xa9n \xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82\""},
    {"G\xe9n \xc2\x9b \xce", R"("G\xe9n \xc2\x9b \xce")"},
    // A character is not cut at the limit: it is left out whole.
    {std::string(kQuotedTextLimit - 1, 'A') + "\xce\x9b",
     "\"" + std::string(kQuotedTextLimit - 1, 'A') + "\"... (61 bytes)"},
    {std::string(kQuotedTextLimit, 'A'), "\"" + std::string(kQuotedTextLimit, 'A') + "\""},
    {std::string(kQuotedTextLimit + 1, 'A'),
     "\"" + std::string(kQuotedTextLimit, 'A') + "\"... (61 bytes)"},
};

TEST(VellixQuotedTextTest, QuotesPrintableAsciiAndUtf8Only) {
  for (const QuoteCase& quote : kQuoteCases) {
    EXPECT_EQ(QuotedText(quote.text), quote.quoted);
  }
}

}  // namespace
}  // namespace vellix::cli
