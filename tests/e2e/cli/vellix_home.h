// VellixTestHome: a fresh HOME with its own XDG folders for runs of vellix, removed afterwards, and
// the runs made in it.
#ifndef VELLIX_TESTS_E2E_CLI_VELLIX_HOME_H
#define VELLIX_TESTS_E2E_CLI_VELLIX_HOME_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_runner.h"
#include "support/scratch_folder.h"

namespace vellix::cli::testing {

class VellixTestHome {
 public:
  VellixTestHome() { std::filesystem::create_directory(scratch_.Path("home")); }

  std::string Folder() const { return scratch_.Path(); }
  std::string ConfigFile() const { return scratch_.Path("config/vellix/vellix.ini"); }
  std::string NotesFolder() const { return scratch_.Path("data/vellix/notes"); }
  std::string File(const std::string& name) const { return scratch_.Path(name); }

  // Dates every change kept in the history of the home's note sets at time (seconds since 1970
  // UTC), as another program could, so that the dates vellix shows and exports are known.
  void DateEveryChange(std::int64_t time) const {
    for (const auto& file : std::filesystem::directory_iterator(NotesFolder())) {
      if (!file.is_regular_file()) continue;  // snapshots/: the day's snapshot
      sqlite3* db = nullptr;
      EXPECT_EQ(sqlite3_open(file.path().c_str(), &db), SQLITE_OK);
      const std::string sql = "UPDATE note_history SET time = " + std::to_string(time);
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << file.path();
      sqlite3_close(db);
    }
  }

  // The environment of a run in this home, and more variables ("NAME=value").
  std::vector<std::string> Environment(std::vector<std::string> more = {}) const {
    std::vector<std::string> environment{
        "HOME=" + scratch_.Path("home"), "XDG_CONFIG_HOME=" + scratch_.Path("config"),
        "XDG_DATA_HOME=" + scratch_.Path("data"), "TMPDIR=" + scratch_.Path()};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  CommandResult Run(const std::vector<std::string>& args, RunOptions options = {}) const {
    std::vector<std::string> environment = Environment(options.environment);
    options.environment = environment;
    return RunVellix(args, options);
  }
  CommandResult RunWithInput(const std::vector<std::string>& args, const std::string& input) const {
    RunOptions options;
    options.input = input;
    return Run(args, options);
  }

 private:
  ScratchFolder scratch_;
};

// An editor for the tests: a shell script in the home with the given body, in which $last is the
// file to edit (the last argument); its path.
inline std::string WriteEditor(const VellixTestHome& home, const std::string& name,
                               const std::string& body) {
  const std::string path = home.File(name);
  WriteFile(path, "#!/bin/sh\nfor last; do :; done\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace vellix::cli::testing

#endif  // VELLIX_TESTS_E2E_CLI_VELLIX_HOME_H
