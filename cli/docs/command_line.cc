/*
 * Walks a CLI::App and copies what its help would tell into plain strings and lists.
 * DescribeCommandLine describes the program itself first, then each subcommand by the same
 * CommandOf, and last compares the two sets of options to find the shared ones. The result holds
 * no pointers into the App, so it may outlive it.
 */
#include "docs/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace vellix::cli {
namespace {

// name is the full form to print, such as "vellix add", because the App of a command knows only
// its own word. The formatter's label and line ends are cut off so that the usage can stand in a
// heading.
std::string Usage(const CLI::App& app, const std::string& name) {
  std::string usage = CLI::Formatter().make_usage(&app, name);
  const std::string label = "Usage: ";
  if (usage.compare(0, label.size(), label) == 0) usage.erase(0, label.size());
  while (!usage.empty() && usage.back() == '\n') usage.pop_back();
  return usage;
}

// Gives the footer the final line end that verbatim output relies on. An empty text stays empty,
// which marks a command without examples.
std::string WithLineEnd(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

OptionText OptionOf(const CLI::Option& option) {
  OptionText text;
  for (const std::string& name : option.get_snames()) text.names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) text.names.push_back("--" + name);
  // A flag expects no items, so its valueName stays empty, and that is what TakesValue tests.
  if (option.get_items_expected_max() > 0) text.valueName = option.get_type_name();
  // CLI::IsMember shows its values after the type: WHEN:{auto,always,never}.
  const std::size_t values = text.valueName.find(":{");
  if (values != std::string::npos && text.valueName.back() == '}') {
    // The 3 stands for ":{" and "}". In "WHEN:{auto,always,never}", 24 characters with values at
    // 4, this takes 24 - 4 - 3 = 17 characters from position 6: "auto,always,never".
    const std::string list = text.valueName.substr(values + 2, text.valueName.size() - values - 3);
    for (std::size_t at = 0; at <= list.size();) {
      // Without a further comma the end of the list is used; at then becomes size + 1, which ends
      // the loop after the last choice.
      const std::size_t comma = std::min(list.find(',', at), list.size());
      text.choices.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
    text.valueName.erase(values);
  }
  text.description = option.get_description();
  return text;
}

CommandText CommandOf(const CLI::App& app, const std::string& name) {
  CommandText command;
  command.name = app.get_name();
  command.usage = Usage(app, name);
  command.description = app.get_description();
  command.footer = WithLineEnd(app.get_footer());
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) {
      command.arguments.push_back({option->get_name(true), option->get_description(),
                                   option->get_required(), option->get_items_expected_max() > 1});
    } else {
      command.options.push_back(OptionOf(*option));
    }
  }
  return command;
}

}  // namespace

CommandLineText DescribeCommandLine(const CLI::App& app) {
  CommandLineText text;
  text.vellix = CommandOf(app, app.get_name());
  // The filter that accepts everything is needed: get_subcommands without one returns only the
  // commands that were parsed.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    text.commands.push_back(CommandOf(*command, app.get_name() + " " + command->get_name()));
  }
  // A command passes the options it does not know on to vellix: every option of vellix that no
  // command has one of its own of (each has its own --help).
  if (!app.get_fallthrough()) return text;
  for (const OptionText& option : text.vellix.options) {
    const bool ownOfACommand =
        std::any_of(text.commands.begin(), text.commands.end(), [&](const CommandText& command) {
          // The whole list of names has to match, so an option with "-h" and "--help" differs from
          // one with "--help" alone.
          return std::any_of(command.options.begin(), command.options.end(),
                             [&](const OptionText& own) { return own.names == option.names; });
        });
    if (!ownOfACommand) text.sharedOptions.push_back(option);
  }
  return text;
}

}  // namespace vellix::cli
