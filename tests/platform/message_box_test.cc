// Message boxes: the default on standard error, and the host's handler with what it receives.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

using namespace std::string_literals;

// Shows boxes with and without a handler and compares what reaches standard error with what
// reaches the handler. Record is the usual handler: it finds its Recorder through the user
// pointer, stores copies of its arguments and returns the result set there, which ShowMessageBox
// hands back to its caller. The handler outlives a single call, so tests install it once and then
// show several boxes.
struct Shown {
  VxWindow owner;
  std::string text, caption;
  unsigned type;
  bool operator==(const Shown&) const = default;
};

// Records each box and answers with a result of its choosing.
struct Recorder {
  std::vector<Shown> shown;
  int result = 0;
};

int Record(void* user, VxWindow owner, const char* text, const char* caption, unsigned type) {
  auto* recorder = static_cast<Recorder*>(user);
  recorder->shown.push_back({owner, text, caption, type});
  return recorder->result;
}

class MessageBoxTest : public testing::Test {
 protected:
  // Each Recorder is a local of its test, so a handler left installed would hold a pointer to a
  // dead object when the next box is shown.
  ~MessageBoxTest() override { SetMessageBoxHandler(nullptr, nullptr); }
};

TEST_F(MessageBoxTest, WithoutAHandlerTheBoxGoesToStandardError) {
  testing::internal::CaptureStderr();
  const int first = ShowMessageBox(3, "GlobalAlloc Error in GetTheNote", "Error");
  // The zero byte and the %s must both come out unchanged, so the text is neither cut nor used as
  // a format. The empty caption still leaves its ": " in front.
  const int second = ShowMessageBox(0, "a\0b%s"s, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: GlobalAlloc Error in GetTheNote\n: a\0b%s\n"s);
  EXPECT_EQ(first, IDOK);
  EXPECT_EQ(second, IDOK);
}

TEST_F(MessageBoxTest, TheHandlerAnswersWithWhatItWasShown) {
  Recorder recorder;
  recorder.result = 7;
  SetMessageBoxHandler(Record, &recorder);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(12, "Save Note Error: csave Failed", "Error", 0x30), 7);
  // The handler receives C strings, so for it the text ends at the zero byte and "cut" is
  // recorded.
  EXPECT_EQ(ShowMessageBox(0, "cut\0here"s, "caption"), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(recorder.shown,
            (std::vector<Shown>{{12, "Save Note Error: csave Failed", "Error", 0x30},
                                {0, "cut", "caption", MB_OK}}));
}

TEST_F(MessageBoxTest, ANullHandlerBringsBackTheDefault) {
  Recorder recorder;
  SetMessageBoxHandler(Record, &recorder);
  SetMessageBoxHandler(nullptr, &recorder);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(0, "text", "caption"), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
  EXPECT_TRUE(recorder.shown.empty());
}

// Replaces itself by the recorder in its user pointer, then shows a box of its own.
int ReplaceAndShow(void* user, VxWindow, const char* text, const char*, unsigned) {
  SetMessageBoxHandler(Record, user);
  // By now Record is installed, so the inner box returns 2 and the outer one answers 100 + 2 =
  // 102.
  return 100 + ShowMessageBox(0, std::string("inner ") + text, "nested");
}

TEST_F(MessageBoxTest, AHandlerMayReplaceItselfAndShowABox) {
  Recorder recorder;
  recorder.result = 2;
  SetMessageBoxHandler(ReplaceAndShow, &recorder);
  EXPECT_EQ(ShowMessageBox(0, "outer", "c"), 102);
  EXPECT_EQ(ShowMessageBox(0, "after", "c"), 2);
  // "outer" is missing from the list because ReplaceAndShow took that box itself and passed on
  // only its inner one.
  EXPECT_EQ(recorder.shown,
            (std::vector<Shown>{{0, "inner outer", "nested", MB_OK}, {0, "after", "c", MB_OK}}));
}

}  // namespace
}  // namespace vellix
