// Fault points: how many calls pass before the one that fails, and the library's points as the
// interface arms them.
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <string>

#include "vellixdb/vellixdb.h"

namespace vellix {
namespace {

// The calls of a point, '.' for one that passes and 'x' for one that fails.
std::string Trips(FaultPoint& point, int calls) {
  std::string trips;
  for (int i = 0; i < calls; ++i) trips += point.Trip() ? 'x' : '.';
  return trips;
}

struct ArmCase {
  int calls;
  std::string trips;
};

TEST(FaultPointTest, FailsOnceAfterTheGivenNumberOfCalls) {
  const ArmCase cases[] = {{0, "x...."}, {1, ".x..."}, {3, "...x."}, {-1, "....."}, {-7, "....."}};
  for (const ArmCase& c : cases) {
    FaultPoint point;
    point.FailAfter(c.calls);
    EXPECT_EQ(Trips(point, 5), c.trips) << c.calls;
  }
  FaultPoint untouched;
  EXPECT_EQ(Trips(untouched, 3), "...");
}

TEST(FaultPointTest, ArmingAgainStartsTheCountAfresh) {
  FaultPoint point;
  point.FailAfter(1);
  EXPECT_EQ(Trips(point, 1), ".");
  point.FailAfter(2);
  EXPECT_EQ(Trips(point, 4), "..x.");
  point.FailAfter(0);
  point.FailAfter(-1);
  EXPECT_EQ(Trips(point, 2), "..");
}

TEST(FaultPointTest, TheInterfaceNumbersArmTheLibrarysPoints) {
  FailAfter(VX_FAULT_GLOBAL_ALLOC, 1);
  FailAfter(VX_FAULT_GLOBAL_LOCK, 0);
  FailAfter(0, 0);  // no such fault: nothing armed
  FailAfter(3, 0);
  EXPECT_EQ(Trips(TheFaultPoint(Fault::kGlobalAlloc), 3), ".x.");
  EXPECT_EQ(Trips(TheFaultPoint(Fault::kGlobalLock), 3), "x..");
}

}  // namespace
}  // namespace vellix
