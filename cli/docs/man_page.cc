/*
 * Builds the manual page as one string of roff source with man macros. ManPage sets the order of
 * the sections: commands and options are rendered from the CommandLineText it is given, while the
 * remaining prose comes from the constant lists here and has to be kept in step with the program
 * by hand. The Append functions add to the end of the page and leave it at the start of a line,
 * which the next request needs. Text passes through RoffText once on its way in, and the markup
 * around it is added afterwards, unescaped.
 */
#include "docs/man_page.h"

namespace vellix::cli {
namespace {

// A one-line argument of a request (.TH, .SS) in double quotes.
std::string Quoted(std::string_view text) {
  // The quotes make a text with blanks a single argument of the request. The text has to be one
  // line, since a line end would end the request before the closing quote.
  std::string quoted = "\"";
  for (const char c : RoffText(text)) {
    if (c == '"') {
      // A bare quote would close the argument early. It is replaced after RoffText has run, so the
      // backslash of this escape is not escaped in turn.
      quoted += "\\(dq";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Gives "-h, --help" for the names -h and --help. The result is still plain text, which the caller
// passes to RoffText.
std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

void AppendOptions(std::string& page, const std::vector<OptionText>& options) {
  for (const OptionText& option : options) {
    // .TP takes the next line as the tag and what follows as the indented text, so names and value
    // name must share one line. An option --color with the value WHEN gives the tag
    // "\fB\-\-color\fR \fIWHEN\fR".
    page += ".TP\n\\fB" + RoffText(Joined(option.names)) + "\\fR";
    if (option.TakesValue()) page += " \\fI" + RoffText(option.valueName) + "\\fR";
    page += "\n" + RoffText(option.description) + "\n";
  }
}

// Lines shown as they are, in the layout the help gives them.
void AppendVerbatim(std::string& page, std::string_view lines) {
  // Without this a command that has no examples would get an empty paragraph.
  if (lines.empty()) return;
  // .nf stops the filling of lines and .fi resumes it. A request counts only at the start of a
  // line, so lines has to end in a line end, as the footers from DescribeCommandLine do; otherwise
  // .fi would be printed as text and the rest of the page would stay unfilled.
  page += ".PP\n.nf\n" + RoffText(lines) + ".fi\n";
}

void AppendCommand(std::string& page, const CommandText& command) {
  // The usage is the heading, quoted because it holds blanks. Arguments, options and examples
  // follow in that order under it.
  page += ".SS " + Quoted(command.usage) + "\n" + RoffText(command.description) + "\n";
  for (const ArgumentText& argument : command.arguments) {
    page +=
        ".TP\n\\fI" + RoffText(argument.name) + "\\fR\n" + RoffText(argument.description) + "\n";
  }
  AppendOptions(page, command.options);
  AppendVerbatim(page, command.footer);
}

// A section of prose: its paragraphs, each a text of its own (RoffText escapes it); a paragraph
// that starts with "  " is set as it is, line by line (examples), and one of the form
// "TERM\tTEXT" is a tagged paragraph.
void AppendSection(std::string& page, std::string_view title,
                   const std::vector<std::string_view>& paragraphs) {
  page += ".SH " + Quoted(title) + "\n";
  for (const std::string_view paragraph : paragraphs) {
    // Tested before the tab, so an indented example that holds a tab is still set as it is.
    if (paragraph.substr(0, 2) == "  ") {
      // These paragraphs carry no line end of their own, unlike the footers given to
      // AppendVerbatim, so one is added before .fi.
      page += ".PP\n.nf\n" + RoffText(paragraph) + "\n.fi\n";
    } else if (const std::size_t tab = paragraph.find('\t'); tab != std::string_view::npos) {
      // Only the first tab divides: "PAGER\tThe pager" gives the bold tag PAGER with the text
      // below it. A later tab would stay in the text.
      page += ".TP\n\\fB" + RoffText(paragraph.substr(0, tab)) + "\\fR\n" +
              RoffText(paragraph.substr(tab + 1)) + "\n";
    } else {
      page += ".PP\n" + RoffText(paragraph) + "\n";
    }
  }
}

// What the page says beyond the commands, as a maintainer of the program would write it.
const std::vector<std::string_view> kDescription = {
    "vellix keeps notes on Bible passages: a verse, a span of verses, a chapter, a book or a range "
    "across books. It is the command-line host of libvellixdb, the library that stores the notes, "
    "and its local web page (vellix serve) shows them beside the text.",
    "A note lives in a note set, one file of the notes folder, and is on one passage. A set is "
    "named by its three-character code (MYN), typed in any case, or by its name (MyNotes). A note "
    "command (add, show, edit, rm) takes the set first and may leave it out: a command whose "
    "first word is a reference uses the default set, MyNotes unless vellix default chose "
    "another. A word that is both a set's code and a book (a set coded JOB) is the set, and "
    "vellix says so.",
    "References are read whole, quoted or not: vellix notes Rom 8 reads the words Rom and 8 as "
    "Romans 8, and says how it read them on standard error whenever it joined words or rewrote "
    "the spelling (1Cor 13, Gen 1.1, Matt 5-7, SoS 2, Qoh 1, dashes pasted from a page). A "
    "part it cannot read is named, never skipped (\"ff\" after \"Rom 8:28\"). A letter after a "
    "verse (Rom 8:28a) is read as the whole verse, and said so. A comma is read as the library "
    "reads it, as a range: Gen 1:1,3 is Genesis 1:1-3, and vellix says so; for the two verses, "
    "give a note on each, or a list, Gen 1:1; 1:3, where a command takes several passages.",
    "The notes of a passage are listed in one order by every command, the export and the page: "
    "by their first verse, the wider passage before the narrower (Romans, then Romans 1, then "
    "Romans 1:1), then in the order of the sets. A book's or a chapter's note so stands before "
    "the notes on its verses, as a heading before its sections.",
    "Usage errors are told in vellix's words, in the order they were typed, with the command or "
    "option most likely meant; vellix alone lists the commands used most, vellix help every "
    "command, vellix help COMMAND one command."};

// In these lists a comma ends a paragraph, and string literals without one between them are joined
// into a single paragraph. A comma left out would merge two paragraphs without any error from the
// compiler. The views point at literals, which live as long as the program.
const std::vector<std::string_view> kEditing = {
    "add without a text on a terminal, and edit, run the editor ($VISUAL, else $EDITOR, split at "
    "blanks and run without a shell, vi when both are unset) on a file in a private temporary "
    "folder. Below the note, lines that begin with \"#|\" name the note and, when the "
    "configuration names a Bible text, show the verses of its passage; exactly those lines are "
    "left out of what is saved, so a note's own lines may begin with \"#\".",
    "A text that is empty once those lines are left out saves nothing, in add as in edit (vellix "
    "rm deletes a note). An editor that ends with another status than 0 (:cq) saves nothing, and "
    "what it had written into its file is kept in unsaved/, as is every text vellix could not "
    "save; the message gives the file's path."};

// The two paragraphs on vellix's own section repeat the values of kVellixSection, kDefaultSetKey
// and kBibleTextKey as plain text, so a renamed key has to be changed here too.
const std::vector<std::string_view> kConfiguration = {
    "The configuration is an INI file, read by the library too. vellix makes it on the first "
    "run, with the notes folder and the set MyNotes (code MYN), and changes only the entries "
    "below, keeping the user's other lines; every change is made under the lock the library's "
    "writers take.",
    "[Path] Notes=FOLDER\tThe notes folder, where the note sets' files are.",
    "[Annotation Files] NotesToView=NAME,NAME\tThe open note sets, in order: requests with a code "
    "reach the first set listed with it. vellix create, open and close change the list.",
    "[vellix] DefaultSet=NAME\tThe set a note command uses when its first word is a reference "
    "(vellix default). Without it, MyNotes.",
    "[vellix] BibleText=MODULE\tThe Bible text a bare --text shows, and the editor's verse "
    "lines: an installed module of the Bible-text library, such as engKJV2006eb, which Debian's "
    "sword-text-kjv installs. Without it, no verse text is loaded."};

// The first two paths restate what DefaultHome builds, and 0700 is the mode MakeDefaultHome gives
// a new notes folder. A change there needs the same change here.
const std::vector<std::string_view> kFiles = {
    "$XDG_CONFIG_HOME/vellix/vellix.ini\tThe configuration (~/.config/vellix/vellix.ini without "
    "XDG_CONFIG_HOME), or the file --config names.",
    "$XDG_DATA_HOME/vellix/notes/\tThe notes folder the first run makes "
    "(~/.local/share/vellix/notes), readable by the user alone (0700): one file per note set, "
    "named as the set, each readable and writable by the user alone (0600).",
    "unsaved/note-XXXXXX.txt\tBeside the configuration: a text that could not be saved (the "
    "editor failed, the library refused it, another command changed the note meanwhile), one "
    "file each, readable by the user alone. vellix never reads them; copy what you need and "
    "remove them."};

// The tag is everything before the tab, so several variables with one explanation can share an
// entry, as in the first and second.
const std::vector<std::string_view> kEnvironment = {
    "XDG_CONFIG_HOME, XDG_DATA_HOME, HOME\tWhere the configuration and the notes folder are.",
    "VISUAL, EDITOR\tThe editor of add and edit.",
    "PAGER\tThe pager of a long listing on a terminal (notes, search, export, help): less -FRX "
    "when PAGER is unset; an empty PAGER, or output that is no terminal, pages nothing.",
    "NO_COLOR\tSet and not empty: no highlighting with --color=auto.",
    "COLUMNS\tThe width previews are fitted to when the terminal's own width cannot be read.",
    "TMPDIR\tWhere the editor's temporary folder is made (/tmp without it)."};

// The backslashes are doubled for C++ only; RoffText escapes the single one that is left. The
// sample object begins with two blanks, which makes AppendSection keep its layout, and it is one
// paragraph without line ends because the format is one object a line.
const std::vector<std::string_view> kExport = {
    "vellix export writes JSON Lines: one object a line, in UTF-8 that is plain ASCII, each "
    "note's text byte for byte (UTF-8 as \\uXXXX escapes, other bytes 0x80 to 0xff as \\udc80 "
    "to \\udcff):",
    "  {\"code\":\"MYN\",\"set\":\"MyNotes\",\"ref\":\"Genesis 1:1-5\","
    "\"made\":\"2026-01-01T09:30:00Z\",\"changed\":\"2026-02-03T18:00:00Z\",\"text\":\"In the "
    "beginning\"}",
    "code\tThe set's code; set, the set's name, which import --create-sets makes a set of.",
    "ref\tThe passage in the library's full form; import reads any spelling vellix reads.",
    "made, changed\tWhen the note was made and its text last changed, ISO 8601 in UTC, from the "
    "note's history; left out when the history does not tell (an export of an earlier release "
    "has neither). import keeps them: a note without a made time counts as made when it was "
    "changed, one without a changed time as changed by the import; a note that replaces one "
    "keeps that note's made time, and one that is there already as it is keeps its dates. import "
    "also reads null, or a date alone (2026-01-01), and refuses a note made after it was changed.",
    "text\tThe note.",
    "export --json writes one JSON array of the same objects; vellix import reads both, and "
    "show --json writes one such object."};

// Each status is the tag of its own paragraph. The numbers are plain text here, so a status that
// changes in the program has to be changed in this list as well.
const std::vector<std::string_view> kExitStatus = {
    "0\tSuccess; a command that changed notes or sets, also when standard output could not take "
    "its report (which then goes to standard error).",
    "1\tNothing found: no note, a search without a hit, a reference that names no passage.",
    "2\tA usage error: an unknown command or option, missing or extra arguments.",
    "3\tA failure: no such set, a message of the library, output that could not be written, a "
    "set another program keeps locked when the command needed it.",
    "130\tStopped by Ctrl-C."};

// With neither a tab nor leading blanks, this is set as one ordinary paragraph.
const std::vector<std::string_view> kSeeAlso = {"less(1), jq(1), xdg-open(1)"};

}  // namespace

std::string RoffText(std::string_view text) {
  std::string roff;
  // The text is taken to start a line, whether or not the caller puts it there. The guard below
  // has no width, so it does not show when the text lands in the middle of a line.
  bool lineStart = true;
  for (const char c : text) {
    // A dot or an apostrophe at the start of a line would make roff read the line as a request and
    // drop it from the page. "\&" in front makes it ordinary text; elsewhere in a line both are
    // harmless.
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      // A plain "-" may be set as a typographic hyphen; "\-" keeps options such as --config
      // searchable and fit to be copied.
      roff += "\\-";
    } else {
      roff += c;
    }
  }
  return roff;
}

// The page depends on the arguments and the constant lists alone, so the same input gives the same
// page. The lists are filled during static initialization, so this must not be called from the
// initializer of an object in another source file.
std::string ManPage(const CommandLineText& commandLine, std::string_view version) {
  const CommandText& vellix = commandLine.vellix;
  // This line is a roff comment, seen in the source of the page but not when it is shown.
  std::string page = ".\\\" Generated from the command line of vellix when it is built.\n";
  // The empty argument is the date, left out of the page. The version goes through Quoted together
  // with the name, as one argument.
  page += ".TH VELLIX 1 \"\" " + Quoted("vellix " + std::string(version)) + " \"User Commands\"\n";
  // .nh turns hyphenation off for the whole page, so that names and options are not broken at line
  // ends. The form "name \- description" under NAME is the one that whatis and apropos index.
  page += ".nh\n.SH NAME\nvellix \\- " + RoffText(vellix.description) + "\n";
  page += ".SH SYNOPSIS\n.B vellix\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
  AppendSection(page, "DESCRIPTION", kDescription);
  page += ".SH OPTIONS\n";
  AppendOptions(page, vellix.options);
  page += ".SH COMMANDS\n";
  for (const CommandText& command : commandLine.commands) AppendCommand(page, command);
  AppendSection(page, "EDITING A NOTE", kEditing);
  AppendSection(page, "CONFIGURATION", kConfiguration);
  AppendSection(page, "FILES", kFiles);
  AppendSection(page, "ENVIRONMENT", kEnvironment);
  AppendSection(page, "THE EXPORT FORMAT", kExport);
  AppendSection(page, "EXIT STATUS", kExitStatus);
  page += ".SH EXAMPLES\n";
  // The program's own footer holds its examples. It is held back until here, while the footers of
  // the commands stand in their own subsections.
  AppendVerbatim(page, vellix.footer);
  AppendSection(page, "SEE ALSO", kSeeAlso);
  return page;
}

}  // namespace vellix::cli
