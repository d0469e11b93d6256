// The man page and the shell completions rendered from a command line whose help texts hold what
// roff and the shells would otherwise read as their own syntax: each comes out as plain text.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <string>

#include "docs/command_line.h"
#include "docs/man_page.h"
#include "docs/shell_completions.h"
#include "support/scratch_folder.h"

namespace vellix::cli {
namespace {

// Describes one deliberately awkward command line, renders it as a man page and as bash, zsh and
// fish completions, and lets the real tools read the results. HostileCommandLine supplies the
// description; the tests write each rendering into a ScratchFolder and judge it through RunShell
// by exit status and printed text. Those tests therefore need groff, man and the three shells on
// the machine. The table of RoffCase needs none of them, as it compares RoffText with the expected
// roff directly.
struct RoffCase {
  std::string text;
  std::string roff;
};

TEST(VellixManPageTest, RoffTextShowsEveryCharacterLiterally) {
  // A dot or quote is a roff request only at the start of a line, so ".two" after a line end gains
  // "\&" while the dot inside "a.b" stays bare.
  const RoffCase cases[] = {
      {"plain text", "plain text"},
      {"--width -w", "\\-\\-width \\-w"},
      {"C:\\notes \\fB", "C:\\enotes \\efB"},
      {".start", "\\&.start"},
      {"'start", "\\&'start"},
      {"one\n.two\n'three", "one\n\\&.two\n\\&'three"},
      {"a.b it's", "a.b it's"},
      {"", ""},
  };
  for (const RoffCase& c : cases) EXPECT_EQ(RoffText(c.text), c.roff) << c.text;
}

// What a command prints and its exit status.
struct Output {
  int status = -1;
  std::string text;
};

// Standard error is merged into the text, so an expected empty text also proves that no
// diagnostics were printed. Status stays -1 when the pipe cannot be opened or the command is ended
// by a signal.
Output RunShell(const std::string& command) {
  Output output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Reads to the end before pclose, so a command with much output is not stopped by a full or
  // closed pipe.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.text.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Help texts with quotes, brackets, backslashes, a command substitution and roff requests.
const std::string kHostile = "it's [a] \"b\" `c` $(exit 7) \\d -e ;f &g |h";

CommandLineText HostileCommandLine() {
  CLI::App app(kHostile, "vellix");
  app.fallthrough();
  static std::string value;
  static bool flag = false;
  app.add_option("--config", value, kHostile)->type_name("FILE");
  CLI::App* command = app.add_subcommand("odd", kHostile);
  command->add_option("FILE", value, kHostile);
  command->add_option("-x,--extra", value, kHostile)->type_name("A:B");
  // The leading ".TH " puts a roff request at the very start of a help text; the footer does the
  // same on both of its lines.
  command->add_flag("--flag", flag, ".TH " + kHostile);
  command->footer(".SH NOT A SECTION\n'\\\" not a comment");
  return DescribeCommandLine(app);
}

TEST(VellixManPageTest, ManRendersHostileHelpTextsAsTheyAre) {
  const ScratchFolder folder;
  const std::string page = folder.Path("vellix.1");
  WriteFile(page, ManPage(HostileCommandLine(), "1.2.3"));
  // -ww turns on every groff warning and -z drops the formatted page, so whatever is printed is a
  // complaint.
  const Output warnings = RunShell("groff -man -ww -z '" + page + "'");
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.text, "");
  // The great width keeps man from wrapping the long help texts, which the searches below expect
  // on one line.
  const Output shown = RunShell("MANWIDTH=1000 man -l '" + page + "'");
  ASSERT_EQ(shown.status, 0) << shown.text;
  EXPECT_NE(shown.text.find("vellix - " + kHostile), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find(".TH " + kHostile), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find(".SH NOT A SECTION"), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find("vellix 1.2.3"), std::string::npos) << shown.text;
}

TEST(VellixCompletionsTest, EachShellReadsTheScriptsOfHostileHelpTexts) {
  const CommandLineText commandLine = HostileCommandLine();
  const struct {
    const char* shell;
    std::string script;
    const char* check;  // parses the script without running it
  } scripts[] = {
      {"bash", BashCompletion(commandLine), "bash -n"},
      {"zsh", ZshCompletion(commandLine), "zsh -n"},
      {"fish", FishCompletion(commandLine), "fish --no-execute"},
  };
  const ScratchFolder folder;
  for (const auto& script : scripts) {
    const std::string path = folder.Path(script.shell);
    WriteFile(path, script.script);
    const Output parsed = RunShell(std::string(script.check) + " '" + path + "'");
    EXPECT_EQ(parsed.status, 0) << script.shell << ": " << parsed.text;
    EXPECT_EQ(parsed.text, "") << script.shell;
  }
  // Loaded, the fish script gives each description back as written.
  const Output described = RunShell("HOME='" + folder.Path() + "' fish --no-config -c 'source " +
                                    folder.Path("fish") + "; complete -C \"vellix odd --fl\"'");
  // Only --flag of the subcommand's options begins with "--fl", so one line is expected: the
  // candidate, a tab and its description.
  EXPECT_EQ(described.text, "--flag\t.TH " + kHostile + "\n");
}

}  // namespace
}  // namespace vellix::cli
