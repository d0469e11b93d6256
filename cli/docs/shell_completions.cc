/*
 * Renders one description of the command line into three shell scripts, each built as a single
 * string from top to bottom. The helpers in front quote and escape texts for each shell, join
 * option names into word lists and case patterns, and pick out the commands whose arguments are
 * files or open sets. Bash gets a function that works out the command and the previous word by
 * itself, zsh gets specifications for _arguments, and fish gets separate complete lines with
 * conditions. The codes and names of open sets are not written into the scripts: each script runs
 * vellix sets at the moment of completion.
 */
#include "docs/shell_completions.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vellix::cli {
namespace {

constexpr std::string_view kGenerated =
    "Generated from the command line of vellix when it is built.";

// A text in single quotes for sh-like shells (bash, zsh): each ' closes the quotes, adds \' and
// opens them again.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Inside single quotes sh has no escape, so it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// text with a backslash before each of the special characters.
std::string BackslashEscaped(std::string_view text, std::string_view special) {
  std::string escaped;
  for (const char c : text) {
    // special must hold the backslash itself, as it does for all three callers; otherwise a
    // backslash already in the text would escape the character after it.
    if (special.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A text in single quotes for fish, where \ and ' are escaped inside them.
std::string FishQuoted(std::string_view text) { return "'" + BackslashEscaped(text, "'\\") + "'"; }

// An explanation of zsh's _arguments, which ends at the first unescaped "]".
std::string ZshExplanation(std::string_view text) { return BackslashEscaped(text, "[]\\"); }

// A name of _describe or a message of _arguments, which ":" ends.
std::string ZshName(std::string_view text) { return BackslashEscaped(text, ":\\"); }

// A copy, so the description stays unchanged: the command's own options come first, the shared
// ones after them.
std::vector<OptionText> WithShared(const CommandText& command, const CommandLineText& commandLine) {
  std::vector<OptionText> options = command.options;
  options.insert(options.end(), commandLine.sharedOptions.begin(), commandLine.sharedOptions.end());
  return options;
}

// Short and long names alike, joined with blanks for bash's compgen -W: an option -h, --help
// followed by --width gives "-h --help --width".
std::string OptionWords(const std::vector<OptionText>& options) {
  std::string words;
  for (const OptionText& option : options) {
    for (const std::string& name : option.names) words += (words.empty() ? "" : " ") + name;
  }
  return words;
}

// Adds the names of the options that keep accepts to names, each name once.
template <typename Keep>
void AddOptionNames(std::vector<std::string>& names, const std::vector<OptionText>& options,
                    Keep keep) {
  for (const OptionText& option : options) {
    if (!keep(option)) continue;
    for (const std::string& name : option.names) {
      // Several commands may have an option of the same name; the first one found keeps its place
      // and later ones add nothing.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
}

// A case pattern of bash: the names joined with "|".
std::string CasePattern(const std::vector<std::string>& names) {
  // No names give an empty pattern. The bash script must then leave the whole branch out, because
  // a case branch without a pattern is a syntax error.
  std::string pattern;
  for (const std::string& name : names) pattern += (pattern.empty() ? "" : "|") + name;
  return pattern;
}

// The names of every option, of vellix or of a command, that takes a value whose value is (or
// is not) a file.
std::string ValueOptionPattern(const CommandLineText& commandLine, bool files) {
  std::vector<std::string> names;
  const auto keep = [files](const OptionText& option) {
    // An option without a value falls into neither pattern. A name that takes a file in one
    // command and something else in another falls into both, and bash then follows the file
    // branch, which is written first.
    return option.TakesValue() && option.TakesFile() == files;
  };
  AddOptionNames(names, commandLine.vellix.options, keep);
  for (const CommandText& command : commandLine.commands) {
    AddOptionNames(names, command.options, keep);
  }
  return CasePattern(names);
}

// One file argument at any position is enough. Bash and fish use this to offer files for the whole
// command, while zsh goes by the position of each argument.
bool TakesFileArgument(const CommandText& command) {
  for (const ArgumentText& argument : command.arguments) {
    if (argument.TakesFile()) return true;
  }
  return false;
}

// Specifications for _arguments, one line for each name of an option. An option --width with the
// value name N and the choices 3 and 4 becomes '--width=[description]:N:(3 4)'. Each line ends in
// a backslash, so the caller must write something after the last one to finish the shell command.
std::string ZshOptionLines(const std::vector<OptionText>& options, std::string_view indent) {
  std::string lines;
  for (const OptionText& option : options) {
    for (const std::string& name : option.names) {
      std::string described = name;
      // The value in the next word, or in the same one: -w3, --width=3.
      if (option.TakesValue()) described += name.compare(0, 2, "--") == 0 ? "=" : "+";
      described += "[" + ZshExplanation(option.description) + "]";
      if (option.TakesValue()) {
        // The action says what completes the value. A single blank makes _arguments show the
        // value's name as a message and offer no matches.
        std::string action = option.TakesFile()  ? "_files"
                             : option.TakesSet() ? "_vellix_sets"
                                                 : " ";
        // Fixed choices replace the action chosen above, even for a file or a set.
        if (!option.choices.empty()) {
          action = "(";
          for (const std::string& choice : option.choices) {
            // A size of 1 means that only the opening bracket is there, so no blank goes before
            // the first choice.
            action += (action.size() == 1 ? "" : " ") + choice;
          }
          action += ")";
        }
        described += ":" + ZshName(option.valueName) + ":" + action;
      }
      lines += std::string(indent) + ShellQuoted(described) + " \\\n";
    }
  }
  return lines;
}

// Positional arguments in the same form: a NAME followed by a repeated FILE gives '1:NAME: ' and
// '*:FILE:_files'.
std::string ZshArgumentLines(const CommandText& command, std::string_view indent) {
  std::string lines;
  int position = 0;
  for (const ArgumentText& argument : command.arguments) {
    // The position counts up only for arguments that do not repeat, since the right side of the
    // condition is evaluated for those alone. "*" stands for all the remaining words.
    const std::string where = argument.repeats ? "*" : std::to_string(++position);
    lines += std::string(indent) +
             ShellQuoted(where + ":" + ZshName(argument.name) + ":" +
                         (argument.TakesFile()                              ? "_files"
                          : argument.TakesSet() && command.name != "create" ? "_vellix_sets"
                                                                            : " ")) +
             " \\\n";
  }
  return lines;
}

// The command has a set that is there as its first argument (create's NAME is a new one).
bool TakesSetFirst(const CommandText& command) {
  // The test for empty must come first, because front() of an empty vector is undefined.
  return !command.arguments.empty() && command.arguments.front().TakesSet() &&
         command.name != "create";
}

// The commands whose first argument is a note set's code or name.
std::vector<std::string> SetCommands(const CommandLineText& commandLine) {
  std::vector<std::string> names;
  for (const CommandText& command : commandLine.commands) {
    if (TakesSetFirst(command)) {
      names.push_back(command.name);
    }
  }
  return names;
}

// Each option with choices once: its names as a case pattern, and the choices.
std::vector<std::pair<std::string, std::string>> ChoiceOptions(const CommandLineText& commandLine) {
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> seen;
  const auto add = [&](const std::vector<OptionText>& options) {
    for (const OptionText& option : options) {
      if (option.choices.empty()) continue;
      const std::string pattern = CasePattern(option.names);
      // Options are compared by all their names together. Commands that share an option give one
      // branch, with the choices of the first one found.
      if (std::find(seen.begin(), seen.end(), pattern) != seen.end()) continue;
      seen.push_back(pattern);
      std::string words;
      for (const std::string& choice : option.choices) words += (words.empty() ? "" : " ") + choice;
      found.emplace_back(pattern, words);
    }
  };
  add(commandLine.vellix.options);
  for (const CommandText& command : commandLine.commands) add(command.options);
  return found;
}

// The open sets' codes and names, one a line, from vellix sets ("MYN  yours  MyNotes", a set
// that cannot be reached with a note in brackets after it), for a shell function.
constexpr std::string_view kSetsLister =
    "vellix sets 2>/dev/null | sed -E 's/  \\(.*\\)$//; s/^(\\S+)  \\S+  (.*)$/\\1\\n\\2/' "
    "| grep -vx -- '---'";

}  // namespace

// In the script, the order of the case branches carries meaning, since bash takes the first
// pattern that matches.
std::string BashCompletion(const CommandLineText& commandLine) {
  const std::string fileOptions = ValueOptionPattern(commandLine, true);
  const std::string otherOptions = ValueOptionPattern(commandLine, false);
  std::string commandWords;
  // Each name brings its own leading blank, so the list can be appended directly to the option
  // words below.
  for (const CommandText& command : commandLine.commands) commandWords += " " + command.name;

  std::string script = "# bash completion of vellix. " + std::string(kGenerated) + "\n";
  script += "# The open note sets' codes and names that start with $1, one a line.\n";
  // The typed start is quoted in the comparison, so characters such as * in it count literally.
  // One name a line lets mapfile keep a name with blanks as one entry.
  script += "_vellix_sets() {\n  " + std::string(kSetsLister) +
            " | while IFS= read -r set; do\n"
            "    [[ $set == \"$1\"* ]] && printf '%s\\n' \"$set\"\n"
            "  done\n}\n";
  // The loop stops before the word being typed, so a half-typed command is not taken for the
  // command. After the break, i still points at the command, and the count of arguments further
  // down starts from there.
  script +=
      "_vellix() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev='' command='' i\n"
      "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  # The command is the first word that is neither an option nor an option's value.\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n";
  std::vector<std::string> vellixValueNames;
  AddOptionNames(vellixValueNames, commandLine.vellix.options,
                 [](const OptionText& option) { return option.TakesValue(); });
  const std::string vellixValueOptions = CasePattern(vellixValueNames);
  // Skips the option's value as well, and has to stand before the general -* branch, which would
  // match first and leave the value to be taken for the command. With a value option -w, "vellix
  // -w 3 show M" steps over words 1 and 2 and finds show at i = 3.
  if (!vellixValueOptions.empty()) script += "      " + vellixValueOptions + ") ((i++)) ;;\n";
  // --code comes ahead of the generated branches, so it offers the open sets even where its name
  // is also in the pattern of plain value options, which offers nothing.
  script +=
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n"
      "    --code) mapfile -t COMPREPLY < <(_vellix_sets \"$cur\"); return ;;\n";
  // Options with choices also take a value, so they must come before the two general value
  // branches.
  for (const auto& [pattern, words] : ChoiceOptions(commandLine)) {
    script += "    " + pattern + ") mapfile -t COMPREPLY < <(compgen -W " + ShellQuoted(words) +
              " -- \"$cur\"); return ;;\n";
  }
  if (!fileOptions.empty()) {
    script +=
        "    " + fileOptions + ") mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return ;;\n";
  }
  // A value that is neither a file nor a choice gets an empty reply, so that no option or command
  // names are offered in its place.
  if (!otherOptions.empty()) script += "    " + otherOptions + ") COMPREPLY=(); return ;;\n";
  script +=
      "  esac\n"
      "  local words='' files=''\n"
      "  case $command in\n";
  // While no command has been typed, vellix's own options and the command names are offered
  // together.
  script += "    '') words=" + ShellQuoted(OptionWords(commandLine.vellix.options) + commandWords) +
            " ;;\n";
  for (const CommandText& command : commandLine.commands) {
    script += "    " + command.name +
              ") words=" + ShellQuoted(OptionWords(WithShared(command, commandLine)));
    // Any text in files counts as yes, as the script tests only whether it is empty.
    if (TakesFileArgument(command)) script += " files=1";
    script += " ;;\n";
  }
  // Arguments already typed are counted from the word after the command. For "vellix show M" the
  // count is 0 and the sets are offered; one argument later it is 1 and they are not. A command
  // that also takes files replaces that reply with file names. Without set commands the inner case
  // has no branch, which bash accepts.
  script +=
      "    *) return ;;\n"
      "  esac\n"
      "  # After the command, a word that is no option is an argument: a file name for FILE, the\n"
      "  # open sets for the first argument of a command on a set.\n"
      "  if [[ -n $command && $cur != -* ]]; then\n"
      "    COMPREPLY=()\n"
      "    local before=0\n"
      "    for ((i = i + 1; i < COMP_CWORD; i++)); do\n"
      "      [[ ${COMP_WORDS[i]} != -* ]] && ((before++))\n"
      "    done\n"
      "    case $command in\n" +
      (SetCommands(commandLine).empty()
           ? std::string()
           : "      " + CasePattern(SetCommands(commandLine)) +
                 ") ((before == 0)) && mapfile -t COMPREPLY < <(_vellix_sets \"$cur\") ;;\n") +
      "    esac\n"
      "    [[ -n $files ]] && mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
      "}\n"
      "complete -F _vellix vellix\n";
  return script;
}

// The outer _arguments call handles vellix's own options and finds the command; a second call,
// chosen by the command, handles the rest.
std::string ZshCompletion(const CommandLineText& commandLine) {
  std::string script =
      "#compdef vellix\n# zsh completion of vellix. " + std::string(kGenerated) + "\n";
  script += "# The open note sets' codes and names.\n_vellix_sets() {\n  local -a sets\n";
  // The (f) flag splits the output at line ends only, so a name with blanks stays one match.
  script += "  sets=(${(f)\"$(" + std::string(kSetsLister) + ")\"})\n";
  script += "  compadd -a sets\n}\n";
  // ret starts at 1 and drops to 0 as soon as some part has added matches, which tells zsh whether
  // to try further.
  script +=
      "_vellix() {\n"
      "  local curcontext=$curcontext state state_descr line ret=1\n"
      "  typeset -A opt_args\n"
      "  local -a commands=(\n";
  for (const CommandText& command : commandLine.commands) {
    // _describe splits each entry at the first unescaped colon, so only the name needs its colons
    // escaped, not the description.
    script += "    " + ShellQuoted(ZshName(command.name) + ":" + command.description) + "\n";
  }
  script += "  )\n  _arguments -C \\\n";
  script += ZshOptionLines(commandLine.vellix.options, "    ");
  // The double colon in '*::' narrows words to the command and what follows it. This is why
  // $words[1] is the command below, and why position 1 in the inner call is the command's first
  // argument.
  script +=
      "    '1:command:->command' \\\n"
      "    '*::argument:->argument' && ret=0\n"
      "  case $state in\n"
      "    command) _describe -t commands 'vellix command' commands && ret=0 ;;\n"
      "    argument)\n"
      "      curcontext=${curcontext%:*:*}:vellix-$words[1]:\n"
      "      case $words[1] in\n";
  for (const CommandText& command : commandLine.commands) {
    script += "        " + command.name + ")\n          _arguments \\\n";
    script += ZshOptionLines(WithShared(command, commandLine), "            ");
    script += ZshArgumentLines(command, "            ");
    // Ends the chain of continued lines, and does so even when the command has neither options nor
    // arguments.
    script += "            && ret=0 ;;\n";
  }
  script +=
      "      esac ;;\n"
      "  esac\n"
      "  return ret\n"
      "}\n"
      "_vellix \"$@\"\n";
  return script;
}

// Fish combines all the complete lines whose condition holds, so the script is a flat list and
// needs no dispatching function.
std::string FishCompletion(const CommandLineText& commandLine) {
  std::string commandNames;
  for (const CommandText& command : commandLine.commands) {
    commandNames += (commandNames.empty() ? "" : " ") + command.name;
  }
  // Holds until one of the command names is on the line; vellix's own options and the commands are
  // offered only until then.
  const std::string before = "-n 'not __fish_seen_subcommand_from " + commandNames + "'";
  auto options = [](const std::vector<OptionText>& list, const std::string& condition) {
    std::string lines;
    for (const OptionText& option : list) {
      lines += "complete -c vellix " + condition;
      for (const std::string& name : option.names) {
        // fish wants names without their hyphens: --width becomes -l width and -w becomes -s w.
        // All names of an option share one line.
        lines +=
            (name.compare(0, 2, "--") == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1));
      }
      // -F brings file names back for this value, since the script turns them off in general; -x
      // requires a value and offers no files.
      if (option.TakesValue()) lines += option.TakesFile() ? " -r -F" : " -x";
      if (!option.choices.empty()) {
        std::string words;
        for (const std::string& choice : option.choices) {
          words += (words.empty() ? "" : " ") + choice;
        }
        lines += " -a " + FishQuoted(words);
      } else if (option.TakesSet()) {
        // The single quotes keep the substitution from running when the script is loaded; fish
        // evaluates it at completion.
        lines += " -a '(__vellix_sets)'";
      }
      lines += " -d " + FishQuoted(option.description) + "\n";
    }
    return lines;
  };

  std::string script = "# fish completion of vellix. " + std::string(kGenerated) + "\n";
  script += "# Arguments are no file names unless they are a FILE.\ncomplete -c vellix -f\n";
  script += "# The open note sets' codes and names.\nfunction __vellix_sets\n  " +
            std::string(kSetsLister) + "\nend\n";
  for (const CommandText& command : commandLine.commands) {
    script += "complete -c vellix " + before + " -a " + command.name + " -d " +
              FishQuoted(command.description) + "\n";
  }
  script += options(commandLine.vellix.options, before);
  for (const CommandText& command : commandLine.commands) {
    const std::string within = "-n '__fish_seen_subcommand_from " + command.name + "'";
    script += options(WithShared(command, commandLine), within);
    // Lifts the general ban on file names for this command.
    if (TakesFileArgument(command)) script += "complete -c vellix " + within + " -F\n";
    if (TakesSetFirst(command)) {
      script += "complete -c vellix " + within + " -a '(__vellix_sets)'\n";
    }
  }
  return script;
}

}  // namespace vellix::cli
