// Where vellix keeps its configuration and its note files when no --config is given, following the
// XDG base-directory convention.
#ifndef VELLIX_CLI_CONFIG_VELLIX_HOME_H
#define VELLIX_CLI_CONFIG_VELLIX_HOME_H

#include <optional>
#include <string>

#include "process/environment.h"

namespace vellix::cli {

struct VellixHome {
  std::string configFile;   // $XDG_CONFIG_HOME/vellix/vellix.ini, else ~/.config/vellix/vellix.ini
  std::string notesFolder;  // $XDG_DATA_HOME/vellix/notes, else ~/.local/share/vellix/notes
};

// The default home. An XDG variable counts only when it holds an absolute path (the convention
// says to ignore a relative one); otherwise HOME is used, which must then be set and absolute.
// nullopt, with *problem saying why, when neither gives a folder.
std::optional<VellixHome> DefaultHome(const EnvironmentLookup& environment, std::string* problem);

// Makes the default home on the first run: the folder of the configuration file and the notes
// folder (each new folder of vellix's own readable by the user alone), and a configuration that
// names the notes folder and lists no note set yet. false with *problem when it cannot.
bool MakeDefaultHome(const VellixHome& home, std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_CONFIG_VELLIX_HOME_H
