// vellix_docs SHARE: writes the man page and the shell completions of vellix, rendered from its
// command line, into the share folder of the build, laid out as they are installed:
// man/man1/vellix.1, bash-completion/completions/vellix, zsh/vendor-completions/_vellix and
// fish/vendor_completions.d/vellix.fish. Run by the build, never installed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "app/vellix_app.h"
#include "docs/command_line.h"
#include "docs/man_page.h"
#include "docs/shell_completions.h"

namespace {

bool WriteDocument(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (error || !file) {
    std::cerr << "vellix_docs: cannot write " << path << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellix::cli;
  if (argc != 2) {
    std::cerr << "usage: vellix_docs SHARE\n";
    return 2;
  }
  const std::filesystem::path share = argv[1];
  const VellixApp vellix;
  const CommandLineText commandLine = DescribeCommandLine(vellix.App());
  const bool written =
      WriteDocument(share / "man/man1/vellix.1", ManPage(commandLine, VellixVersion())) &&
      WriteDocument(share / "bash-completion/completions/vellix", BashCompletion(commandLine)) &&
      WriteDocument(share / "zsh/vendor-completions/_vellix", ZshCompletion(commandLine)) &&
      WriteDocument(share / "fish/vendor_completions.d/vellix.fish", FishCompletion(commandLine));
  return written ? 0 : 1;
}
