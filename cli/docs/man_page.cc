/*
 * Builds the roff page from top to bottom by appending to one string. Texts taken from the command
 * line and the version pass through RoffText before they join the page, while the requests and
 * font changes around them are written raw. A request must begin a line, so each piece appended
 * ends with a newline.
 */
#include "docs/man_page.h"

namespace vellix::cli {
namespace {

// A one-line argument of a request (.TH, .SS) in double quotes.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : RoffText(text)) {
    if (c == '"') {
      // This has to come after RoffText, which would turn the backslash of an escape already put
      // in into \e.
      quoted += "\\(dq";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

void AppendOptions(std::string& page, const std::vector<OptionText>& options) {
  for (const OptionText& option : options) {
    page += ".TP\n\\fB" + RoffText(Joined(option.names)) + "\\fR";
    if (option.TakesValue()) page += " \\fI" + RoffText(option.valueName) + "\\fR";
    page += "\n" + RoffText(option.description) + "\n";
  }
}

// Lines shown as they are, in the layout the help gives them.
void AppendVerbatim(std::string& page, std::string_view lines) {
  if (lines.empty()) return;
  // The .fi is a request only at the start of a line, so lines must end in a newline;
  // DescribeCommandLine sees to that for footers.
  page += ".PP\n.nf\n" + RoffText(lines) + ".fi\n";
}

void AppendCommand(std::string& page, const CommandText& command) {
  page += ".SS " + Quoted(command.usage) + "\n" + RoffText(command.description) + "\n";
  for (const ArgumentText& argument : command.arguments) {
    page +=
        ".TP\n\\fI" + RoffText(argument.name) + "\\fR\n" + RoffText(argument.description) + "\n";
  }
  AppendOptions(page, command.options);
  AppendVerbatim(page, command.footer);
}

}  // namespace

std::string RoffText(std::string_view text) {
  std::string roff;
  // The start of the text counts as a line start, since callers may place it there.
  bool lineStart = true;
  for (const char c : text) {
    // The \& prints nothing but keeps the dot or quote from coming first: a line ".x -y" becomes
    // "\&.x \-y".
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
  }
  return roff;
}

std::string ManPage(const CommandLineText& commandLine, std::string_view version) {
  const CommandText& vellix = commandLine.vellix;
  std::string page = ".\\\" Generated from the command line of vellix when it is built.\n";
  page += ".TH VELLIX 1 \"\" " + Quoted("vellix " + std::string(version)) + " \"User Commands\"\n";
  page += ".nh\n.SH NAME\nvellix \\- " + RoffText(vellix.description) + "\n";
  page += ".SH SYNOPSIS\n.B vellix\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
  page += ".SH OPTIONS\n";
  AppendOptions(page, vellix.options);
  page += ".SH COMMANDS\n";
  for (const CommandText& command : commandLine.commands) AppendCommand(page, command);
  page += ".SH \"EXAMPLES AND EXIT STATUS\"\n";
  AppendVerbatim(page, vellix.footer);
  return page;
}

}  // namespace vellix::cli
