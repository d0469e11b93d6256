// The references found inside a note's text for the page's links: the whole reference and only
// it, and nothing that merely looks like one.
#include "web/reference_links.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vellix::cli {

void PrintTo(const TextPart& part, std::ostream* out) {
  *out << '{' << part.text << '|' << part.link << '}';
}

namespace {

struct LinkCase {
  const char* text;
  std::vector<TextPart> parts;  // the link of a reference is the passage it was read as
};

class ReferenceLinksTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReferenceLinksTest, CutsTheTextAtEveryReferenceTheReaderTakesWhole) {
  const LinkCase& c = GetParam();
  const std::vector<TextPart> parts =
      ReferenceParts(c.text, [](std::string_view passage) { return std::string(passage); });
  EXPECT_EQ(parts, c.parts);
  std::string joined;
  for (const TextPart& part : parts) joined += part.text;
  EXPECT_EQ(joined, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReferenceLinksTest,
    ::testing::Values(
        LinkCase{"see Rom 8:28", {{"see ", ""}, {"Rom 8:28", "Romans 8:28"}}},
        LinkCase{"cf. Jn 3:16-18.",
                 {{"cf. ", ""}, {"Jn 3:16-18", "John 3:16-John 3:18"}, {".", ""}}},
        LinkCase{"1 Cor 13 and Ps 119",
                 {{"1 Cor 13", "1 Corinthians 13"}, {" and ", ""}, {"Ps 119", "Psalms 119"}}},
        // A chapter or verse the book has not, and a name that is no book: plain text.
        LinkCase{"Ps 151 and Jude 2:1 and Word 3:16", {{"Ps 151 and Jude 2:1 and Word 3:16", ""}}},
        // Words in lower case are never names of books ("am" would be Amos).
        LinkCase{"I am 5 and jn 3:16", {{"I am 5 and jn 3:16", ""}}},
        // A range end without digits, or an ending that is no reference, stays text.
        LinkCase{"Gen 1:1- Gen 2:3ff",
                 {{"Gen 1:1", "Genesis 1:1"}, {"- ", ""}, {"Gen 2:3", "Genesis 2:3"}, {"ff", ""}}},
        LinkCase{"", {}}));

}  // namespace
}  // namespace vellix::cli
