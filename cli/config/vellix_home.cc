#include "config/vellix_home.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/vellix_configuration.h"
#include "platform/locked_file_update.h"
#include "platform/profile_text.h"
#include "platform/whole_file.h"
#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

bool IsAbsolute(const std::optional<std::string>& path) {
  return path.has_value() && !path->empty() && path->front() == '/';
}

// $variable when it is absolute, else $HOME/fallback; nullopt when neither is usable.
std::optional<std::string> BaseFolder(const EnvironmentLookup& environment, const char* variable,
                                      const char* fallback) {
  const std::optional<std::string> own = environment(variable);
  if (IsAbsolute(own)) return *own;
  const std::optional<std::string> home = environment("HOME");
  if (!IsAbsolute(home)) return std::nullopt;
  return *home + "/" + fallback;
}

// Makes the folder and the folders above it; the folder itself, when new, for the user alone.
bool MakeFolder(const std::filesystem::path& folder, std::string* problem) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (!error && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = std::error_code(errno, std::generic_category());
  }
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    *problem = "cannot make the folder " + QuotedText(folder.string()) + ": " + error.message();
    return false;
  }
  return true;
}

}  // namespace

std::optional<VellixHome> DefaultHome(const EnvironmentLookup& environment, std::string* problem) {
  const std::optional<std::string> config = BaseFolder(environment, "XDG_CONFIG_HOME", ".config");
  const std::optional<std::string> data = BaseFolder(environment, "XDG_DATA_HOME", ".local/share");
  if (!config || !data) {
    if (problem != nullptr) {
      *problem = "HOME is not set to an absolute folder; set it, or pass --config FILE";
    }
    return std::nullopt;
  }
  return VellixHome{*config + "/vellix/vellix.ini", *data + "/vellix/notes"};
}

bool MakeDefaultHome(const VellixHome& home, std::string* problem) {
  if (!CheckProfileEntry(kNotesFolderEntry.section, kNotesFolderEntry.key, home.notesFolder).ok()) {
    *problem = "the notes folder " + QuotedText(home.notesFolder) +
               " cannot be written to a configuration file";
    return false;
  }
  if (!MakeFolder(std::filesystem::path(home.configFile).parent_path(), problem) ||
      !MakeFolder(home.notesFolder, problem)) {
    return false;
  }
  const std::string text = "; vellix: where the note files are, and which note sets to open\n[" +
                           std::string(kNotesFolderEntry.section) + "]\n" +
                           std::string(kNotesFolderEntry.key) + "=" + home.notesFolder + "\n\n[" +
                           std::string(kNotesToViewEntry.section) + "]\n" +
                           std::string(kNotesToViewEntry.key) + "=\n";
  // Under the configuration's lock, and only while there is none: two first runs at once make it
  // once, and neither writes over a set the other listed meanwhile. The configuration is the
  // user's own, readable by them alone, as its folder is.
  const Status made = UpdateFileUnderLock(
      home.configFile,
      [&](std::string& current) {
        if (current.empty()) current = text;
        return Status::Ok();
      },
      0600);
  if (!made.ok()) {
    *problem = ConfigurationWriteProblem(home.configFile, made);
    return false;
  }
  return true;
}

}  // namespace vellix::cli
