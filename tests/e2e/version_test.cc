// The version a host can ask for: the header's macros, the library's calls and the CMake project
// version the build was made from tell the same.
#include <gtest/gtest.h>

#include <string>

#include "vellixdb/vellixdb.h"

namespace {

TEST(VersionTest, CallsAndMacrosAgreeWithTheProjectVersion) {
  EXPECT_STREQ(VX_VERSION, VX_PROJECT_VERSION);
  EXPECT_EQ(VX_VERSION_MAJOR, VX_PROJECT_VERSION_MAJOR);
  EXPECT_EQ(VX_VERSION_MINOR, VX_PROJECT_VERSION_MINOR);
  EXPECT_EQ(VX_VERSION_PATCH, VX_PROJECT_VERSION_PATCH);
  EXPECT_EQ(std::to_string(VX_VERSION_MAJOR) + "." + std::to_string(VX_VERSION_MINOR) + "." +
                std::to_string(VX_VERSION_PATCH),
            VX_VERSION);
  EXPECT_STREQ(VxVersion(), VX_PROJECT_VERSION);
  EXPECT_EQ(VxVersionNumber(), static_cast<uint32_t>(VX_VERSION_NUMBER));
  EXPECT_EQ(VxVersionNumber(), VX_PROJECT_VERSION_MAJOR * 1000000u +
                                   VX_PROJECT_VERSION_MINOR * 1000u + VX_PROJECT_VERSION_PATCH);
}

}  // namespace
