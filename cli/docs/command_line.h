// The command line of vellix as plain values, read from its CLI::App (app/vellix_app.h): every
// command with its arguments, options, help texts and examples. The man page and the shell
// completions are rendered from it, so they list exactly what vellix accepts.
#ifndef VELLIX_CLI_DOCS_COMMAND_LINE_H
#define VELLIX_CLI_DOCS_COMMAND_LINE_H

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vellix::cli {

struct OptionText {
  std::vector<std::string> names;  // as typed: "-h", "--help"
  std::string valueName;           // FILE, NUMBER, ...; empty for a flag
  std::string description;
  std::vector<std::string> choices;  // the values it takes, when they are a fixed few (--color)
  bool TakesSet() const { return names == std::vector<std::string>{"--code"}; }
  bool TakesValue() const { return !valueName.empty(); }
  bool TakesFile() const { return valueName == "FILE"; }
};

struct ArgumentText {
  std::string name;  // CODE, REF, FILE, ...
  std::string description;
  bool required = false;
  bool repeats = false;  // takes every remaining word
  bool TakesFile() const { return name == "FILE"; }
  // A note set's code or name: the open sets are offered.
  bool TakesSet() const { return name == "SET" || name == "NAME"; }
};

struct CommandText {
  std::string name;   // "vellix" for vellix itself
  std::string usage;  // "vellix add [OPTIONS] CODE REF [TEXT]"
  std::string description;
  std::vector<ArgumentText> arguments;
  std::vector<OptionText> options;
  std::string footer;  // the examples and exit statuses of its help, lines ending in "\n"
};

struct CommandLineText {
  CommandText vellix;  // vellix itself: its own options and the examples of its help
  std::vector<CommandText> commands;
  // Options of vellix that every command accepts too, such as --config: a command passes the
  // options it does not know on to vellix.
  std::vector<OptionText> sharedOptions;
};

CommandLineText DescribeCommandLine(const CLI::App& app);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_DOCS_COMMAND_LINE_H
