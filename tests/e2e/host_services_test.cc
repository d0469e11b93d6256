// The host services as a host calls them, through the public header and the shared libraries:
// memory blocks handed across, fault injection, windows whose procedures call back into the
// library, and the quit question of the companion library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace {

// Calls the exported services directly and checks what each answers on success, on failure and
// after an armed fault. HostProc and AnswerQuit play the host: each gets a void pointer to a
// struct in the test body and records its calls there, so the test can read them back. Armed
// faults and the quit handler are library state that lasts beyond one call, so the destructor
// clears both even after a failed assertion, and the next test starts without them.
class HostServicesTest : public testing::Test {
 protected:
  ~HostServicesTest() override {
    VxFailAfter(VX_FAULT_GLOBAL_ALLOC, -1);
    VxFailAfter(VX_FAULT_GLOBAL_LOCK, -1);
    VxSetQuitHandler(nullptr, nullptr);
  }
};

TEST_F(HostServicesTest, ABlockCarriesBytesUntilItIsFreed) {
  const VxHandle block = VxGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 2000);
  ASSERT_NE(block, 0);
  EXPECT_EQ(VxGlobalSize(block), 2000u);
  auto* bytes = static_cast<char*>(VxGlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  // Byte 1999 is the last of the 2000 asked for, so the zero fill is checked to the end.
  EXPECT_EQ(bytes[1999], 0);
  std::strcpy(bytes, "ABC:Genesis 1:1*");
  EXPECT_EQ(VxGlobalUnlock(block), 0);
  EXPECT_STREQ(static_cast<const char*>(VxGlobalLock(block)), "ABC:Genesis 1:1*");
  // Free answers 0 on success and hands the handle back on failure. The second lock is still held,
  // so the block survives until the unlock below.
  EXPECT_EQ(VxGlobalFree(block), block);  // still locked
  EXPECT_EQ(VxGlobalUnlock(block), 0);
  EXPECT_EQ(VxGlobalFree(block), 0);
  EXPECT_EQ(VxGlobalLock(block), nullptr);
  EXPECT_EQ(VxGlobalSize(block), 0u);
  EXPECT_EQ(VxGlobalFree(block), block);
  EXPECT_EQ(VxGlobalFree(0), 0);
}

TEST_F(HostServicesTest, FailAfterFailsTheNamedServiceOnce) {
  // The count is how many calls still succeed before the one that fails: with 1, the first
  // allocation works, the second fails and the third works again.
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 1);
  const VxHandle first = VxGlobalAlloc(GMEM_ZEROINIT, 8);
  EXPECT_NE(first, 0);
  EXPECT_EQ(VxGlobalAlloc(GMEM_ZEROINIT, 8), 0);
  const VxHandle third = VxGlobalAlloc(GMEM_ZEROINIT, 8);
  EXPECT_NE(third, 0);

  VxFailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  EXPECT_EQ(VxGlobalLock(first), nullptr);
  EXPECT_NE(VxGlobalLock(first), nullptr);
  // The refused lock added nothing to the count, so one unlock balances the one lock that
  // succeeded.
  EXPECT_EQ(VxGlobalUnlock(first), 0);

  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, 0);
  // A negative count cancels a fault that has not struck yet; without it the next allocation would
  // give 0.
  VxFailAfter(VX_FAULT_GLOBAL_ALLOC, -1);
  const VxHandle fourth = VxGlobalAlloc(0, 8);
  EXPECT_NE(fourth, 0);
  for (const VxHandle block : {first, third, fourth}) EXPECT_EQ(VxGlobalFree(block), 0);
}

// A host window: records the messages, and on MSG_RELEASE_FILE calls back into the library from
// inside the message (a block, a book name, a message to another window, and its own destruction).
struct HostWindow {
  VxWindow other = 0;
  std::vector<uint16_t> messages;
  std::string bookName;
};

VxResult HostProc(void* user, VxWindow window, uint16_t message, uint16_t, intptr_t lParam) {
  auto* host = static_cast<HostWindow*>(user);
  host->messages.push_back(message);
  // Echoing lParam lets the sender tell a delivered message from one to a destroyed window, which
  // answers 0.
  if (message != MSG_RELEASE_FILE) return lParam;
  char name[8] = {};
  GET_BOOK(name, 3, 1);
  host->bookName = name;
  const VxHandle block = VxGlobalAlloc(GMEM_ZEROINIT, 4);
  const bool locked = VxGlobalLock(block) != nullptr;
  VxGlobalUnlock(block);
  VxGlobalFree(block);
  const VxResult fromOther = VxSendMessage(host->other, MSG_ACTIVATE_FILE, 0, 20);
  // The window goes while its own procedure is running, yet the value returned below must still
  // reach the sender: 100 for the lock plus 20 echoed by the other window makes 120.
  VxDestroyWindow(window);
  return (locked ? 100 : 0) + fromOther;
}

TEST_F(HostServicesTest, AWindowProcedureMayCallBackIntoTheLibrary) {
  HostWindow second;
  const VxWindow secondWindow = VxCreateWindow(HostProc, &second);
  HostWindow first;
  first.other = secondWindow;
  const VxWindow firstWindow = VxCreateWindow(HostProc, &first);
  ASSERT_NE(firstWindow, 0);
  ASSERT_NE(secondWindow, 0);
  int file = 0;
  const auto filePointer = reinterpret_cast<intptr_t>(&file);
  EXPECT_EQ(VxSendMessage(firstWindow, MSG_REGISTER_FILE, 0, filePointer), filePointer);
  EXPECT_EQ(VxSendMessage(firstWindow, MSG_RELEASE_FILE, 0, 0), 120);
  EXPECT_EQ(first.bookName, "Gen");
  EXPECT_EQ(VxSendMessage(firstWindow, MSG_REGISTER_FILE, 0, 1), 0);  // destroyed inside
  EXPECT_EQ(first.messages, (std::vector<uint16_t>{MSG_REGISTER_FILE, MSG_RELEASE_FILE}));
  EXPECT_EQ(second.messages, std::vector<uint16_t>{MSG_ACTIVATE_FILE});
  VxDestroyWindow(secondWindow);
  EXPECT_EQ(VxCreateWindow(nullptr, nullptr), 0);
}

struct QuitAnswers {
  std::vector<std::string> progress;
  uint16_t answer = 0;
};

uint16_t AnswerQuit(void* user, const char* progress) {
  auto* answers = static_cast<QuitAnswers*>(user);
  // A std::string cannot be built from null, so this relies on the library passing an empty text
  // when Should_I_Quit is given null.
  answers->progress.emplace_back(progress);
  return answers->answer;
}

TEST_F(HostServicesTest, ShouldIQuitAsksTheHostsHandler) {
  EXPECT_EQ(Should_I_Quit("ABC:Genesis 1:20"), 0);  // no handler: never stop
  QuitAnswers answers;
  VxSetQuitHandler(AnswerQuit, &answers);
  EXPECT_EQ(Should_I_Quit("ABC:Genesis 1:20"), 0);
  answers.answer = 3;
  EXPECT_EQ(Should_I_Quit(nullptr), 3);
  // A null handler removes the old one even with a user pointer: the answer is 0 although
  // answers.answer is still 3.
  VxSetQuitHandler(nullptr, &answers);
  EXPECT_EQ(Should_I_Quit("XYZ:Exodus 2"), 0);
  EXPECT_EQ(answers.progress, (std::vector<std::string>{"ABC:Genesis 1:20", ""}));
}

}  // namespace
