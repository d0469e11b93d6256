// CatchOutOfMemory: memory that runs out becomes the caller's failure result; nothing else does.
#include "common/out_of_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellix {
namespace {

int Caught(void (*body)()) {
  return CatchOutOfMemory(
      [&] {
        body();
        return 0;
      },
      [] { return -1; });
}

TEST(CatchOutOfMemoryTest, MemoryThatRunsOutGivesTheFailureResult) {
  EXPECT_EQ(Caught([] {}), 0);
  EXPECT_EQ(Caught([] { throw std::bad_alloc(); }), -1);
  EXPECT_EQ(Caught([] { std::vector<char>().reserve(std::vector<char>().max_size() + 1); }), -1)
      << "a size no container holds (std::length_error)";
}

// It once caught every exception, so a fault of the code passed for memory that ran out.
TEST(CatchOutOfMemoryTest, AnExceptionOtherThanRunningOutOfMemoryIsNotTakenForIt) {
  EXPECT_DEATH(Caught([] { throw std::runtime_error("a fault"); }), "");
  EXPECT_DEATH(Caught([] { (void)std::string("x").at(5); }), "") << "std::out_of_range";
}

}  // namespace
}  // namespace vellix
