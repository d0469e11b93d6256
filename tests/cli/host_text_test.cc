// The texts vellix reads from the library and shows: the line around a match, the lists of the
// library, the summary's code, the configuration's list, the editor's command.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/text_editor.h"
#include "config/vellix_configuration.h"
#include "host/library_lists.h"
#include "host/note_sets.h"
#include "text/match_line.h"
#include "text/terminal_text.h"
#include "text/unicode_sequence.h"

namespace vellix::cli {
namespace {

// Checks the small text functions of vellix on literal inputs, with no library, terminal or editor
// started. Most tests walk a table of inputs and expected results and name the failing row in the
// message. The editor tests pass EditorCommand a lookup function in place of the real environment,
// so the variables of the machine running them have no effect. Positions, lengths and contexts in
// the table of LineCase count bytes, not characters.
struct LineCase {
  const char* name;
  std::string text;
  std::size_t position, length, context;
  std::string before, match, after;
};

// With 100 letters on each side and a context of 10, both ends must be cut; the "..." comes on top
// of the ten bytes kept.
const std::string kLong = std::string(100, 'a') + "needle" + std::string(100, 'b');

// kLong has to be defined above this table, since objects of one source file are initialized in
// the order they are written. In the first UTF-8 row, four bytes before the match would begin
// inside the first λ, so the cut moves forward and keeps only the second λ and the x.
const LineCase kLineCases[] = {
    {"whole line", "In the beginning God", 7, 9, 60, "In the ", "beginning", " God"},
    {"middle line", "one\ntwo needle three\nfour", 8, 6, 60, "two ", "needle", " three"},
    {"first line", "needle\nsecond", 0, 6, 60, "", "needle", ""},
    {"last line without line end", "first\nlast needle", 11, 6, 60, "last ", "needle", ""},
    {"carriage return left out", "a needle\r\nb", 2, 6, 60, "a ", "needle", ""},
    {"match across lines", "one\ntwo\nthree", 2, 4, 60, "on", "e\ntw", "o"},
    {"cut on both sides", kLong, 100, 6, 10, "..." + std::string(10, 'a'), "needle",
     std::string(10, 'b') + "..."},
    {"empty match at the start", "text", 0, 0, 60, "", "", "text"},
    {"empty text", "", 0, 0, 60, "", "", ""},
    {"position past the end", "abc", 10, 5, 60, "abc", "", ""},
    {"length past the end", "abc", 1, 50, 60, "a", "bc", ""},
    // A cut never splits a UTF-8 sequence: λ is two bytes.
    {"cut before a UTF-8 sequence", "\xce\xbb\xce\xbbxneedle", 5, 6, 4, "...\xce\xbbx", "needle",
     ""},
    {"cut after a UTF-8 sequence", "needlex\xce\xbb\xce\xbb", 0, 6, 2, "", "needle", "x..."},
};

TEST(VellixMatchLineTest, ShowsTheLineAroundTheMatch) {
  for (const LineCase& line : kLineCases) {
    // A position or length beyond the text is clamped, not refused: position 10 in "abc" leaves
    // all of "abc" before an empty match.
    const MatchLine shown = LineAroundMatch(line.text, line.position, line.length, line.context);
    EXPECT_EQ(shown.before, line.before) << line.name;
    EXPECT_EQ(shown.match, line.match) << line.name;
    EXPECT_EQ(shown.after, line.after) << line.name;
  }
}

TEST(VellixLibraryListTest, SplitsNoteSetLists) {
  EXPECT_EQ(SplitNoteSetList("ABC*XYZ*"), (std::vector<std::string>{"ABC", "XYZ"}));
  EXPECT_EQ(SplitNoteSetList("*"), (std::vector<std::string>{""}));
  EXPECT_TRUE(SplitNoteSetList("").empty());
}

TEST(VellixSummaryCodeTest, ReadsTheCodeBetweenTheFirstTwoTildes) {
  // An empty code between two tildes is still a code, while fewer than two tildes give nullopt.
  const std::map<std::string, std::optional<std::string>> kSummaries = {
      {"^^~MYN~@@<0<>0>", "MYN"}, {"~~", ""},      {"~ABCDE~", "ABCDE"}, {"no tilde", std::nullopt},
      {"one ~", std::nullopt},    {"a~b~c~d", "b"}};
  for (const auto& [summary, code] : kSummaries) EXPECT_EQ(SummaryCode(summary), code) << summary;
}

TEST(VellixConfigurationTextTest, ReadsTheFolderAndTheList) {
  // The folder loses the blanks around it, but the list is cut at commas alone: " B " keeps its
  // blanks and ",," yields an empty name.
  const NoteSetConfiguration configuration = ReadNoteSetConfiguration(
      "; mine\n[path]\nNotes = /home/me/notes \n[Annotation Files]\nNotesToView=A, B ,,C\n");
  EXPECT_EQ(configuration.notesFolder, "/home/me/notes");
  EXPECT_EQ(configuration.noteSets, (std::vector<std::string>{"A", " B ", "", "C"}));
  EXPECT_TRUE(ReadNoteSetConfiguration("").noteSets.empty());
  EXPECT_EQ(NoteSetNameProblem("Sermons 2024"), std::nullopt);
  // A comma would split the name in two when the list is read back, and a line end would end the
  // list's line.
  for (const char* refused : {"", "a,b", " a", "a\t", "a\nb"}) {
    EXPECT_NE(NoteSetNameProblem(refused), std::nullopt) << refused;
  }
}

TEST(VellixEditorTest, SplitsEditorAtBlanksOnly) {
  const std::map<std::string, std::vector<std::string>> kEditors = {
      {"", {"vi"}},
      {" \t ", {"vi"}},
      {"nano", {"nano"}},
      {"  code --wait\t-n ", {"code", "--wait", "-n"}},
      {"sh -c 'rm -rf /'", {"sh", "-c", "'rm", "-rf", "/'"}},  // no shell reads the quotes
  };
  for (const auto& [editor, command] : kEditors) {
    const std::string& value = editor;  // clang 14 cannot capture a structured binding
    // The lookup ignores the name it is asked for, so VISUAL and EDITOR both have the row's value.
    EXPECT_EQ(EditorCommand([&](const char*) { return std::optional<std::string>(value); }),
              command)
        << editor;
  }
  // With neither variable set the command falls back to vi, as it does for blank values.
  EXPECT_EQ(EditorCommand([](const char*) { return std::optional<std::string>(); }),
            std::vector<std::string>{"vi"});
}

// VISUAL comes before EDITOR, as other tools that start an editor have it; a blank one counts as
// unset.
TEST(VellixEditorTest, VisualComesBeforeEditor) {
  const struct {
    std::map<std::string, std::string> environment;
    std::vector<std::string> command;
  } kCases[] = {
      {{{"VISUAL", "code -w"}, {"EDITOR", "nano"}}, {"code", "-w"}},
      {{{"VISUAL", " "}, {"EDITOR", "nano"}}, {"nano"}},
      {{{"EDITOR", "nano"}}, {"nano"}},
  };
  for (const auto& each : kCases) {
    // Keeps unset apart from blank: a missing name gives nullopt, while the " " of the second case
    // is handed over as it is and EditorCommand itself must pass on to EDITOR.
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
      const auto found = each.environment.find(name);
      if (found == each.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(EditorCommand(lookup), each.command);
  }
}

// Reading drops one final line end, as "typed" shows. A note that itself ends in a line end
// therefore needs a file text that differs from the note, or it would come back one line end
// short.
TEST(VellixEditorTest, FileTextRoundTripsEveryNote) {
  for (const std::string note : {"", "one line", "ends in a line end\n", "\n", "a\r\nb\n\n"}) {
    EXPECT_EQ(NoteOfFileText(FileTextOfNote(note)), note) << note;
  }
  EXPECT_EQ(NoteOfFileText("typed\n"), "typed");
}

TEST(VellixTerminalTextTest, EscapesControlBytesOnly) {
  EXPECT_EQ(PrintableText("a\tb \xce\xbb"), "a\tb \xce\xbb");
  // Line ends are escaped too, so the result stays on one line; of an escape sequence only the
  // control byte changes and "[2J" remains as plain text.
  EXPECT_EQ(PrintableText("\x1b[2J\r\n\x7f"), "\\x1b[2J\\x0d\\x0a\\x7f");
  // The explicit length is needed because a string built from the literal alone would stop at the
  // zero byte and be empty.
  EXPECT_EQ(PrintableText(std::string("\0", 1)), "\\x00");
}

// A note text that is no UTF-8 is read as Windows-1252: its bytes 0x80 to 0x9F are the printable
// characters of that code page (the five it leaves undefined the C1 controls), the rest Latin-1's.
TEST(Windows1252Text, BecomesUtf8WithTheStartOfEachByteCharacter) {
  std::vector<std::uint32_t> starts;
  EXPECT_EQ(Windows1252AsUtf8("\xc4gypten \x80\x81\x9f\xff", starts),
            "\xc3\x84gypten \xe2\x82\xac\xc2\x81\xc5\xb8\xc3\xbf");
  EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 16, 18}));
  EXPECT_EQ(Windows1252AsUtf8("", starts), "");
  EXPECT_EQ(starts, std::vector<std::uint32_t>{0});
}

TEST(Windows1252Text, IsTakenOnlyForTextsThatAreNoUtf8) {
  for (const char* utf8 : {"", "plain", "\xc3\x84gypten", "\xe1\xbf\x86", "\xf0\x9f\x98\x80"}) {
    EXPECT_TRUE(IsWellFormedUtf8(utf8)) << utf8;
  }
  // Latin-1, a sequence cut short, an overlong form, a surrogate, a stray continuation byte.
  for (const char* other : {"\xc4gypten", "\xe1\xbf", "\xc0\xaf", "\xed\xa0\x80", "a\x80"}) {
    EXPECT_FALSE(IsWellFormedUtf8(other)) << other;
  }
}

}  // namespace
}  // namespace vellix::cli
