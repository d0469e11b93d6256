// Windows and synchronous messages: what a procedure receives, and what it may do from inside a
// message (send others, create and destroy windows, its own included).
#include "platform/window_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vellix {
namespace {

// A window procedure that calls a std::function, so each test writes its own as a lambda.
using Handler = std::function<VxResult(VxWindow, std::uint16_t, std::uint16_t, intptr_t)>;

VxResult CallHandler(void* user, VxWindow window, std::uint16_t message, std::uint16_t wParam,
                     intptr_t lParam) {
  return (*static_cast<Handler*>(user))(window, message, wParam, lParam);
}

struct Received {
  VxWindow window;
  std::uint16_t message, wParam;
  intptr_t lParam;
  bool operator==(const Received&) const = default;
};

TEST(WindowTableTest, AMessageRunsTheProcedureAndReturnsItsResult) {
  WindowTable windows;
  std::vector<Received> received;
  Handler handler = [&](VxWindow window, std::uint16_t message, std::uint16_t wParam,
                        intptr_t lParam) -> VxResult {
    received.push_back({window, message, wParam, lParam});
    return lParam + 1;
  };
  const VxWindow window = windows.Create(CallHandler, &handler);
  ASSERT_NE(window, 0);
  int anObject = 0;
  const auto pointer = reinterpret_cast<intptr_t>(&anObject);
  EXPECT_EQ(windows.Send(window, MSG_REGISTER_FILE, 0xffff, pointer), pointer + 1);
  EXPECT_EQ(windows.Send(window, MSG_ACTIVATE_FILE, 1, -2), -1);
  EXPECT_EQ(received, (std::vector<Received>{{window, MSG_REGISTER_FILE, 0xffff, pointer},
                                             {window, MSG_ACTIVATE_FILE, 1, -2}}));
}

TEST(WindowTableTest, NoWindowNoMessage) {
  WindowTable windows;
  int calls = 0;
  Handler handler = [&](VxWindow, std::uint16_t, std::uint16_t, intptr_t) -> VxResult {
    ++calls;
    return 7;
  };
  EXPECT_EQ(windows.Create(nullptr, &handler), 0);
  const VxWindow window = windows.Create(CallHandler, &handler);
  EXPECT_EQ(windows.Send(0, 1, 0, 0), 0);
  EXPECT_EQ(windows.Send(window + 1, 1, 0, 0), 0);
  windows.Destroy(window);
  windows.Destroy(window);  // a second time is ignored
  EXPECT_EQ(windows.Send(window, 1, 0, 0), 0);
  EXPECT_EQ(calls, 0);
}

TEST(WindowTableTest, AProcedureMaySendMessagesFromInsideOne) {
  WindowTable windows;
  Handler inner = [](VxWindow, std::uint16_t message, std::uint16_t, intptr_t) -> VxResult {
    return message * 10;
  };
  const VxWindow innerWindow = windows.Create(CallHandler, &inner);
  Handler outer = [&](VxWindow self, std::uint16_t message, std::uint16_t, intptr_t) -> VxResult {
    if (message == 0) return 0;
    // To another window, and to itself one level deeper.
    return windows.Send(innerWindow, message, 0, 0) + windows.Send(self, message - 1, 0, 0);
  };
  const VxWindow outerWindow = windows.Create(CallHandler, &outer);
  EXPECT_EQ(windows.Send(outerWindow, 3, 0, 0), 30 + 20 + 10);
}

TEST(WindowTableTest, AProcedureMayDestroyItsWindowAndMakeOthers) {
  WindowTable windows;
  Handler other = [](VxWindow, std::uint16_t, std::uint16_t, intptr_t) -> VxResult { return 5; };
  VxWindow made = 0;
  Handler closing = [&](VxWindow self, std::uint16_t, std::uint16_t, intptr_t) -> VxResult {
    windows.Destroy(self);
    made = windows.Create(CallHandler, &other);
    return 40 + windows.Send(made, 0, 0, 0);  // runs to its end after the destroy
  };
  const VxWindow window = windows.Create(CallHandler, &closing);
  EXPECT_EQ(windows.Send(window, MSG_RELEASE_FILE, 0, 0), 45);
  EXPECT_EQ(windows.Send(window, MSG_RELEASE_FILE, 0, 0), 0);
  EXPECT_NE(made, window);
  EXPECT_EQ(windows.Send(made, 0, 0, 0), 5);
}

}  // namespace
}  // namespace vellix
