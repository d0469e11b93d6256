/*
 * Builds the texts vellix prints about its own command line, reading names, options and
 * descriptions from the CLI11 command tree, so that they follow the commands as they are
 * registered. The error texts share one shape: the command's name, what was wrong, a suggestion
 * where one is found, and the help call that tells more. The functions return strings and leave
 * printing to the caller; the help command alone writes to the streams, when its stored action
 * runs.
 */
#include "commands/usage_text.h"

#include <memory>
#include <utility>

#include "text/quoted_text.h"
#include "text/spelling_distance.h"

namespace vellix::cli {
namespace {

// The commands a bare vellix shows, in the order of a day's use.
constexpr const char* kCommonCommands[] = {"add", "notes",  "show", "edit",
                                           "rm",  "search", "sets", "export"};

// Words people type for a command vellix names otherwise; a spelling distance finds none of them.
constexpr std::pair<std::string_view, std::string_view> kOtherNames[] = {
    {"list", "sets"},  {"ls", "sets"},    {"find", "search"}, {"grep", "search"},
    {"delete", "rm"},  {"del", "rm"},     {"remove", "rm"},   {"view", "show"},
    {"cat", "show"},   {"get", "show"},   {"new", "add"},     {"write", "add"},
    {"lookup", "ref"}, {"read", "notes"}, {"change", "edit"}, {"mkset", "create"},
};

// The words in the usage line of a command: its positionals, optional ones in brackets.
std::string UsageLine(const CLI::App& command) {
  // Positionals appear in the order CLI11 holds them. A required SET and an optional REF that
  // takes several values give "vellix NAME SET [REF...]".
  std::string line = "vellix " + command.get_name();
  for (const CLI::Option* option : command.get_options()) {
    if (!option->get_positional()) continue;
    std::string name = option->get_name();
    if (option->get_items_expected_max() > 1) name += "...";
    line += ' ' + (option->get_required() ? name : "[" + name + "]");
  }
  return line;
}

// Every command of app, chosen or not.
std::vector<const CLI::App*> AllCommands(const CLI::App& app) {
  // The filter matters: without one, get_subcommands returns just the commands the command line
  // chose.
  return app.get_subcommands([](const CLI::App*) { return true; });
}

// The help text CLI11 makes for app, which is vellix or one of its commands (App::help would
// give the help of the command chosen, help itself).
std::string HelpOf(const CLI::App& app) {
  // The root app has no parent and goes by its own name; a command gets "vellix " before it, so
  // its usage line can be typed as shown.
  const std::string name =
      app.get_parent() == nullptr ? app.get_name() : "vellix " + app.get_name();
  return app.get_formatter()->make_help(&app, name, CLI::AppFormatMode::Normal);
}

// The name that begins a message; no command and the root app both count as vellix itself.
std::string CommandName(const CLI::App* app) {
  if (app == nullptr || app->get_parent() == nullptr) return "vellix";
  return "vellix " + app->get_name();
}

// The subcommand the command line chose; nullptr when none.
const CLI::App* ChosenCommand(const CLI::App* app) {
  // CLI11 may have no app to hand over; null passes through here and CommandName then says
  // "vellix".
  if (app == nullptr) return nullptr;
  for (const CLI::App* sub : AllCommands(*app)) {
    if (sub->parsed()) return sub;
  }
  return nullptr;
}

}  // namespace

// The size check leaves "-" alone a plain word, and an empty word never reaches word[0].
bool IsOptionWord(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

std::string CommandOverview(const CLI::App& app) {
  std::string text = "vellix keeps notes on Bible passages. The commands used most:\n";
  for (const char* name : kCommonCommands) {
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : AllCommands(app)) {
      if (sub->get_name() == name) command = sub;
    }
    // A listed name that is not registered is left out rather than shown without a description.
    if (command == nullptr) continue;
    std::string usage = UsageLine(*command);
    // Pads short usage lines to 32 columns so the descriptions line up; a longer one is not cut,
    // and pushes its description to the right.
    if (usage.size() < 32) usage.resize(32, ' ');
    text += "  " + usage + "  " + command->get_description() + '\n';
  }
  text +=
      "vellix help lists every command, vellix help COMMAND tells one command's options, and\n"
      "man vellix tells the whole of it.\n";
  return text;
}

// Looks for a near spelling among the registered names first and turns to kOtherNames only when
// there is none, so a likely typing error wins over a synonym.
std::string UnknownCommandText(const CLI::App& app, std::string_view word) {
  std::vector<std::string> names;
  for (const CLI::App* sub : AllCommands(app)) names.push_back(sub->get_name());
  std::string text = "vellix: there is no command " + QuotedText(word);
  std::optional<std::string> meant = NearestSpelling(word, names);
  for (const auto& [other, name] : kOtherNames) {
    // Once meant is set the test stops further matches, so the first fitting pair counts.
    if (!meant && word == other) meant = std::string(name);
  }
  if (meant) text += "; did you mean " + *meant + "?";
  return text + " (vellix help lists the commands)\n";
}

std::string UnknownOptionText(const CLI::App& command, std::string_view option) {
  // Cuts a value off before comparing: "--code=X" is looked up as "--code". Without "=" find gives
  // npos and the whole word stays.
  const std::string_view name = option.substr(0, option.find('='));
  std::vector<std::string> names;
  // Climbs from the command to vellix, since an option misspelt after a command may be a global
  // one. Long and short names get their dashes back, because the typed word has them too.
  for (const CLI::App* app = &command; app != nullptr; app = app->get_parent()) {
    for (const CLI::Option* each : app->get_options()) {
      if (each->get_positional()) continue;
      for (const std::string& longName : each->get_lnames()) names.push_back("--" + longName);
      for (const std::string& shortName : each->get_snames()) names.push_back("-" + shortName);
    }
  }
  const bool isCommand = command.get_parent() != nullptr;
  std::string text = CommandName(&command) + ": " +
                     (isCommand ? command.get_name() : std::string("vellix")) + " has no option " +
                     QuotedText(name);
  if (const std::optional<std::string> meant = NearestSpelling(name, names)) {
    text += "; did you mean " + *meant + "?";
  }
  return text + " (vellix help" + (isCommand ? " " + command.get_name() : std::string()) +
         " lists the options)\n";
}

std::string UnexpectedWordsText(const CLI::App& command, const std::vector<std::string>& words) {
  std::string typed;
  // The words are joined with single blanks and quoted as one, whatever spacing the user typed.
  for (const std::string& word : words) typed += (typed.empty() ? "" : " ") + word;
  return CommandName(&command) + ": " + QuotedText(typed) + " is more than " + command.get_name() +
         " takes (" + UsageLine(command) + "; vellix help " + command.get_name() + ")\n";
}

// Finds the command from the parse state: the first subcommand marked as parsed is named, both at
// the front and in the help call; with none, the message speaks for vellix.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error) {
  const CLI::App* command = ChosenCommand(app);
  const std::string help =
      command == nullptr ? std::string("vellix help") : "vellix help " + command->get_name();
  return CommandName(command) + ": " + error.what() + " (" + help + " tells the usage)\n";
}

void AddHelpCommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& /*global*/) {
  // topic is shared by the option, which fills it during parsing, and the callbacks, which read it
  // later. app and choice are held by reference and must outlive the parse and the chosen action.
  auto topic = std::make_shared<std::string>();
  CLI::App* help = app.add_subcommand("help", "Show the help of vellix or of a command");
  help->add_option("COMMAND", *topic, "The command to tell of; without it, every command");
  help->footer(
      "Examples:\n"
      "  vellix help          every command\n"
      "  vellix help add      the arguments and options of add\n"
      "Exit status: 0 shown, 2 no such command.");
  // The callback only hands an action to choice; the help is written when that action is called
  // with its streams.
  help->callback([topic, &app, &choice] {
    choice.Choose([topic, &app](const CommandStreams& streams) {
      if (topic->empty()) {
        streams.out << HelpOf(app);
        return ExitStatus::kSuccess;
      }
      for (const CLI::App* sub : AllCommands(app)) {
        if (sub->get_name() == *topic) {
          streams.out << HelpOf(*sub);
          return ExitStatus::kSuccess;
        }
      }
      streams.err << UnknownCommandText(app, *topic);
      return ExitStatus::kUsage;
    });
  });
}

}  // namespace vellix::cli
