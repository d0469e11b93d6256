// Splitting requests into their code and reference.
#include "notes/note_request.h"

#include <gtest/gtest.h>

#include <string>

namespace vellix {
namespace {

// Checks that a request is split by position alone: three characters of code, one character
// dropped whatever it is, and the rest as reference. Requests of 4 to 149 characters are accepted,
// and others leave both fields empty.
TEST(NoteRequestTest, CodeIsTheFirstThreeCharactersAndTheReferenceStartsAtTheFifth) {
  struct Case {
    std::string request, code, reference;
  };
  // The fourth character goes even when it is a letter, as the D of "ABCDGen", and bytes outside
  // ASCII pass unchanged.
  const Case cases[] = {
      {"ABC Gen 1:1", "ABC", "Gen 1:1"},
      {"ABC-Gen 1:1", "ABC", "Gen 1:1"},
      {"ABCDGen", "ABC", "Gen"},
      {"ABC ", "ABC", ""},
      {"A\x01\xff\x7f\x80x", "A\x01\xff", "\x80x"},
      {"ABC " + std::string(145, 'r'), "ABC", std::string(145, 'r')},
  };
  for (const Case& c : cases) {
    NoteRequest split;
    ASSERT_TRUE(SplitNoteRequest(c.request, split).ok()) << c.request;
    EXPECT_EQ(split.code, c.code);
    EXPECT_EQ(split.reference, c.reference);
  }
}

TEST(NoteRequestTest, RequestsTooShortOrTooLongAreRefused) {
  for (const std::string& request : {std::string(), std::string("ABC"),
                                     "ABC " + std::string(146, 'r'), std::string(70000, 'r')}) {
    // Filled beforehand, so that the empty fields below show the refusal cleared them.
    NoteRequest split{"x", "y"};
    const Status refused = SplitNoteRequest(request, split);
    EXPECT_FALSE(refused.ok()) << request.size();
    EXPECT_TRUE(split.code.empty());
    EXPECT_TRUE(split.reference.empty());
    EXPECT_LT(refused.message().size(), 200u);
  }
}

}  // namespace
}  // namespace vellix
