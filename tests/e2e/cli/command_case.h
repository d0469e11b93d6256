// CommandCase: one row of a table of vellix runs (its arguments, the exit status, what standard
// output holds and a part of standard error), and the check of a run against it.
#ifndef VELLIX_TESTS_E2E_CLI_COMMAND_CASE_H
#define VELLIX_TESTS_E2E_CLI_COMMAND_CASE_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_runner.h"

namespace vellix::cli::testing {

enum Status { kSuccess = 0, kNothingFound = 1, kUsage = 2, kFailure = 3, kInterrupted = 130 };

// How an expected text is compared with what vellix wrote.
enum class Match {
  kExact,     // the whole text
  kContains,  // a part of it
};

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;  // a part of standard error; empty: standard error stays empty
  Match outMatch = Match::kExact;
};

// A failing case prints as its name, not as the bytes of the struct.
inline void PrintTo(const CommandCase& command, std::ostream* out) { *out << command.name; }

inline void ExpectAsCase(const CommandResult& result, const CommandCase& expected) {
  EXPECT_EQ(result.status, expected.status) << "stderr: " << result.err;
  if (expected.outMatch == Match::kExact) {
    EXPECT_EQ(result.out, expected.out);
  } else {
    EXPECT_NE(result.out.find(expected.out), std::string::npos) << "stdout: " << result.out;
  }
  if (expected.err.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(expected.err), std::string::npos) << "stderr: " << result.err;
  }
}

// Asserts a run's status and shows its standard error when it is another.
#define EXPECT_RUN(result, expectedStatus)     \
  EXPECT_EQ((result).status, (expectedStatus)) \
      << "stdout: " << (result).out << "stderr: " << (result).err

// The path a message names as "the text is kept in \"PATH\"" (a text that was not saved); empty
// when it names none.
inline std::string KeptPath(const std::string& err) {
  const std::string mark = "the text is kept in \"";
  const std::size_t at = err.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t start = at + mark.size();
  return err.substr(start, err.find('"', start) - start);
}

// The name of a case in the test's name.
inline std::string CaseName(const ::testing::TestParamInfo<CommandCase>& info) {
  return info.param.name;
}

}  // namespace vellix::cli::testing

#endif  // VELLIX_TESTS_E2E_CLI_COMMAND_CASE_H
