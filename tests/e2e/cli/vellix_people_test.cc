// vellix as a person types it, in a fresh home: unquoted references, usage errors in vellix's own
// words, the notices of a reading, a set by code or name and the default set, the one order of
// notes, the editor's file, the verse text, and the smaller manners (a pager on a terminal,
// previews as wide as the terminal, files for the user alone). Each table starts with the case
// that went wrong before vellix read people's input this way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command_case.h"
#include "command_runner.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

// One home for the cases that only read: MyNotes (MYN) with notes on a book, a chapter and verses,
// and Sermons (SER).
class PeopleHome {
 public:
  // The home is seeded at the first call, and that same home serves each later case in the
  // process. The cases share it, so a row that added, removed or closed anything would change what
  // the rows run after it find; commands that change notes belong in VellixPeopleChangeTest.
  static const VellixTestHome& Get() {
    static const std::unique_ptr<VellixTestHome> home = Seed();
    return *home;
  }

 private:
  // The order of the steps matters: Sermons must be created before a note can go to SER, the code
  // it gets from its name. The notes on Romans go in as 8:28, 8, the book, 1:1 and 1, which is not
  // the order the listings expect, so a listing in order of entry would fail its case.
  static std::unique_ptr<VellixTestHome> Seed() {
    auto home = std::make_unique<VellixTestHome>();
    const std::vector<std::vector<std::string>> steps = {
        {"add", "MYN", "Rom 8:28", "all things work together"},
        {"add", "MYN", "Rom 8", "the chapter of the Spirit"},
        {"add", "MYN", "Rom", "the letter"},
        {"add", "MYN", "Rom 1:1", "Paul, a servant"},
        {"add", "MYN", "Rom 1", "the gospel"},
        {"add", "MYN", "1 Cor 13", "love is patient"},
        {"add", "MYN", "Ps 23", "the shepherd"},
        {"create", "Sermons"},
        {"add", "SER", "Rom 8:28", "a sermon on faith"},
    };
    for (const std::vector<std::string>& step : steps) {
      const CommandResult result = home->Run(step);
      // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in
      // a function that returns one. A failed step is reported with its command and the seeding
      // goes on, so one bad step can also show up as failures in the cases that read its note.
      EXPECT_EQ(result.status, kSuccess) << step.front() << ": " << result.err;
    }
    // Every change dated 2026-01-01 00:00 UTC, so the dates an export writes are known.
    home->DateEveryChange(1767225600);
    return home;
  }
};

// The fixture holds no state: the rows run against the one home of PeopleHome, and the parameter
// carries both the command and what it should give.
class VellixPeopleTest : public ::testing::TestWithParam<CommandCase> {};

// The row supplies the arguments of the run and is then passed whole to ExpectAsCase, which holds
// the result against it.
TEST_P(VellixPeopleTest, WritesAndExitsAsExpected) {
  ExpectAsCase(PeopleHome::Get().Run(GetParam().args), GetParam());
}

// A row gives a name, the arguments, the exit status, the output and the error text; one that ends
// in Match::kContains gives just a part of the output. The arguments are the words as the shell
// hands them over: {"Rom", "8"} is what an unquoted Rom 8 becomes and brings the notice, while
// {"Rom 8"} is the quoted form and brings none. The dates expected in the exports rest on the one
// date Seed gives to all changes.
const CommandCase kReadingCases[] = {
    // Unquoted references: the words the shell split are read as one reference, and said so.
    {"NotesOfAnUnquotedChapter",
     {"notes", "Rom", "8"},
     kSuccess,
     "MYN Romans: the letter\nMYN Romans 8: the chapter of the Spirit\n"
     "MYN Romans 8:28: all things work together\nSER Romans 8:28: a sermon on faith\n",
     "vellix notes: \"Rom 8\" is read as Romans 8\n"},
    {"NotesOfAnUnquotedBookWithItsOrdinal",
     {"notes", "1", "Cor", "13"},
     kSuccess,
     "MYN 1 Corinthians 13: love is patient\n",
     "vellix notes: \"1 Cor 13\" is read as 1 Corinthians 13\n"},
    {"NotesOfSeveralUnquotedPassages",
     {"notes", "1", "Cor", "13", "Ps", "23"},
     kSuccess,
     "== 1 Corinthians 13\nMYN 1 Corinthians 13: love is patient\n== Psalms 23\n"
     "MYN Psalms 23: the shepherd\n",
     "\"Ps 23\" is read as Psalm 23\n"},
    {"NotesNamesTheWholeUnreadableReference",
     {"notes", "1", "Cor", "133"},
     kNothingFound,
     "",
     "vellix notes: \"1 Cor 133\" names no passage: 1 Corinthians has 16 chapters\n"},
    {"ShowOfAnUnquotedReference",
     {"show", "MYN", "Ps", "23"},
     kSuccess,
     "the shepherd\n",
     "vellix show: \"Ps 23\" is read as Psalm 23\n"},
    {"ShowOfAnUnquotedPartOfAVerse",
     {"show", "MYN", "Rom", "8:28ff"},
     kNothingFound,
     "",
     "\"ff\" after \"Rom 8:28\" is no part of a reference"},
    {"ExportOfAnUnquotedPassage",
     {"export", "--passage", "1", "Cor", "13"},
     kSuccess,
     R"({"code":"MYN","set":"MyNotes","ref":"1 Corinthians 13","made":"2026-01-01T00:00:00Z",)"
     R"("changed":"2026-01-01T00:00:00Z","text":"love is patient"})"
     "\n",
     "vellix export: \"1 Cor 13\" is read as 1 Corinthians 13\n"},
    {"SearchWithinAnUnquotedPassage",
     {"search", "--passage", "Rom", "8", "faith"},
     kSuccess,
     "SER Romans 8:28: a sermon on faith\n",
     "vellix search: \"Rom 8\" is read as Romans 8\n"},
    {"RefOfAnUnquotedVerse",
     {"ref", "Gen", "1:1"},
     kSuccess,
     "Genesis 1:1\n"
     "  first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n"
     "  last:  Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n",
     "vellix ref: \"Gen 1:1\" is read as Genesis 1:1\n"},
    {"RefOfSpellingsVellixReads",
     {"ref", "SoS", "2", "Qoh", "1"},
     kSuccess,
     "Song of Solomon 2",
     "\"Qoh 1\" is read as Ecclesiastes 1\n",
     Match::kContains},
    {"VersesOfAnUnquotedBook",
     {"verses", "1", "Cor", "13"},
     kSuccess,
     "1 Corinthians 13: 13 verses\n",
     ""},
    {"ChaptersOfABookOfSeveralWords",
     {"chapters", "Song", "of", "Solomon"},
     kSuccess,
     "Song of Solomon: 8 chapters\n",
     ""},
    {"ShowOfAVerseLetterReadsTheVerse",
     {"show", "MYN", "Rom", "8:28a"},
     kSuccess,
     "all things work together\n",
     "\"Rom 8:28a\" is read as Romans 8:28, the whole verse"},

    // Usage errors in vellix's words, in the order typed, with the command or option meant.
    {"AMisspelledCommand",
     {"serch", "faith"},
     kUsage,
     "",
     "vellix: there is no command \"serch\"; did you mean search? (vellix help lists the "
     "commands)\n"},
    {"ACommandOfAnotherName", {"list"}, kUsage, "", "did you mean sets?"},
    {"AMisspelledOption",
     {"add", "--replce", "MYN", "Gen 1:1", "x"},
     kUsage,
     "",
     "vellix add: add has no option \"--replce\"; did you mean --replace? (vellix help add lists "
     "the options)\n"},
    {"AnUnknownOption", {"search", "-i", "faith"}, kUsage, "", "search has no option \"-i\""},
    {"AnUnquotedText",
     {"add", "MYN", "Jn 3:16", "God", "so", "loved", "the", "world"},
     kUsage,
     "",
     "vellix add: the note's text is 5 words; quote it to give it as one: vellix add MYN "
     "'Jn 3:16' 'God so loved the world'\n"},
    {"WordsACommandDoesNotTake",
     {"sets", "all", "of", "them"},
     kUsage,
     "",
     "vellix sets: \"all of them\" is more than sets takes"},
    {"AParseErrorStandsUnderItsCommand",
     {"notes", "--full"},
     kUsage,
     "",
     "vellix notes: PASSAGE is required (vellix help notes tells the usage)\n"},
    {"NoCommandShowsTheCommandsUsedMost",
     {},
     kUsage,
     "The commands used most:\n  vellix add",
     "",
     Match::kContains},
    {"HelpListsEveryCommand", {"help"}, kSuccess, "  serve ", "", Match::kContains},
    {"HelpOfACommand",
     {"help", "add"},
     kSuccess,
     "Usage: vellix add [OPTIONS] [SET] [REF] [TEXT]",
     "",
     Match::kContains},
    {"HelpOfAMisspelledCommand", {"help", "nots"}, kUsage, "", "did you mean notes?"},

    // A set by its code, in any case, or by its name; the default set when a reference comes
    // first.
    {"ShowInASetNamed", {"show", "Sermons", "Rom 8:28"}, kSuccess, "a sermon on faith\n", ""},
    {"ShowInTheDefaultSet", {"show", "Ps 23"}, kSuccess, "the shepherd\n", ""},
    {"SearchInASetNamed",
     {"search", "--code", "sermons", "faith"},
     kSuccess,
     "SER Romans 8:28: a sermon on faith\n",
     ""},
    {"SummaryOfASetByItsCode", {"summary", "ser"}, kSuccess, "^^~SER~@@<0<>0>\n", ""},
    {"DefaultShowsTheDefaultSet", {"default"}, kSuccess, "MYN  MyNotes\n", ""},

    // One order: by first verse, the wider passage before the narrower, in every listing.
    {"NotesOfTheFirstChapter",
     {"notes", "Rom 1"},
     kSuccess,
     "MYN Romans: the letter\nMYN Romans 1: the gospel\nMYN Romans 1:1: Paul, a servant\n",
     ""},
    {"TheMarkdownExportFilesABookNoteUnderItsBook",
     {"export", "--markdown", "--code", "MYN", "--passage", "Rom"},
     kSuccess,
     "## Romans\n\n**Romans** (MYN, MyNotes)\n\n"
     "*Made 2026-01-01 00:00 UTC, changed 2026-01-01 00:00 UTC*\n\nthe letter\n\n"
     "### Romans 1\n\n**Romans 1** (MYN, MyNotes)\n\n"
     "*Made 2026-01-01 00:00 UTC, changed 2026-01-01 00:00 UTC*\n\nthe gospel\n\n**Romans 1:1**",
     "",
     Match::kContains},

    // show --json, a line of the export.
    {"ShowJson",
     {"show", "--json", "SER", "Rom 8:28"},
     kSuccess,
     R"({"code":"SER","set":"Sermons","ref":"Romans 8:28","made":"2026-01-01T00:00:00Z",)"
     R"("changed":"2026-01-01T00:00:00Z","text":"a sermon on faith"})"
     "\n",
     ""},
    // --text with no Bible text chosen says how to choose or install one.
    {"NotesTextWithoutAChosenText",
     {"notes", "--text", "Ps 23"},
     kFailure,
     "",
     "vellix notes: no Bible text is chosen: name one (--text=engKJV2006eb) or set BibleText= in "
     "the [vellix] section of the configuration; Debian's sword-text-kjv installs engKJV2006eb\n"},
};

// Each row becomes a test of its own, so a new row needs no other code. GoogleTest takes the name
// that CaseName returns as part of the test's name: it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VellixPeopleTest, ::testing::ValuesIn(kReadingCases), CaseName);

// GoogleTest builds a new fixture object for each test, so each one starts from its own home and
// may change notes, sets and the configuration without touching the others.
class VellixPeopleChangeTest : public ::testing::Test {
 protected:
  // An ASSERT that fails in SetUp keeps the test body from running, so a vellix that cannot start
  // at all is reported here and not as a string of odd failures further down.
  void SetUp() override { ASSERT_EQ(home_.Run({"sets"}).status, kSuccess); }
  VellixTestHome home_;
};

// One note goes through add, show, edit and rm, with the reference split into two words each time.
// The steps depend on each other: each one finds the note as the step before left it.
TEST_F(VellixPeopleChangeTest, UnquotedReferencesOfTheNoteCommands) {
  const CommandResult added = home_.Run({"add", "MYN", "John", "3:16", "God so loved"});
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.out, "Added the note on John 3:16 in MYN.\n");
  // Jn and John must lead to the same note, since it was added under the longer name.
  EXPECT_EQ(home_.Run({"show", "MYN", "Jn", "3:16"}).out, "God so loved\n");
  RunOptions editing;
  editing.environment = {"EDITOR=" +
                         WriteEditor(home_, "e.sh", "sed -i '1s/so/so much/' \"$last\"\n")};
  EXPECT_RUN(home_.Run({"edit", "MYN", "John", "3:16"}, editing), kSuccess);
  EXPECT_EQ(home_.Run({"show", "MYN", "John 3:16"}).out, "God so much loved\n");
  EXPECT_RUN(home_.Run({"rm", "MYN", "John", "3:16"}), kSuccess);
  // The exit status of rm alone would not prove the note gone; reading it again must find nothing.
  EXPECT_RUN(home_.Run({"show", "MYN", "John 3:16"}), kNothingFound);
}

// A comma reads as the library reads it, a range, and vellix says so where it prints.
TEST_F(VellixPeopleChangeTest, ACommaIsSaidToBeARange) {
  // Verse 2 is in the range although nobody typed it, so the output must name Genesis 1:1-3 as the
  // passage the note is now on. The warning goes to the error stream and the add still succeeds.
  const CommandResult added = home_.Run({"add", "MYN", "Gen 1:1,3", "x"});
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.err,
            "vellix add: \"Gen 1:1,3\" is read as Genesis 1:1-3, a range (a \",\" between verses "
            "reads as \"-\"); for the verses alone give a note on each\n");
  EXPECT_EQ(added.out, "Added the note on Genesis 1:1-3 in MYN.\n");
  // The advice differs by command: a note stands on one passage, so add tells the user to write a
  // note on each verse, whereas notes takes several passages and can offer a list.
  const CommandResult listed = home_.Run({"notes", "Gen 1:1,3"});
  EXPECT_NE(listed.err.find("give them as a list, such as \"1:1; 1:3\""), std::string::npos)
      << listed.err;
}

// The steps form one story about a single set, and its code changes on the way: SER at first, SRM
// after recode, SRN after the summary is saved. The name Sermons stays the same, so it still finds
// the set after each change.
TEST_F(VellixPeopleChangeTest, EveryCommandTakesACodeOrANameAndHintsNameTheCommandThatWorks) {
  ASSERT_EQ(home_.Run({"create", "Sermons"}).status, kSuccess);
  EXPECT_RUN(home_.Run({"close", "ser"}), kSuccess);
  // The set was typed as SER, but the message and the command it suggests use the name Sermons, so
  // the expected text would not match if the typed word were merely echoed.
  const CommandResult closed = home_.Run({"add", "SER", "Gen 1:1", "x"});
  EXPECT_RUN(closed, kFailure);
  EXPECT_EQ(closed.err,
            "vellix add: the note set Sermons is closed (vellix open Sermons opens it)\n");
  const CommandResult sets = home_.Run({"sets"});
  EXPECT_NE(sets.err.find("vellix open Sermons opens it"), std::string::npos) << sets.err;
  // A closed set must still be found by its code, or open could not reach it this way.
  EXPECT_RUN(home_.Run({"open", "SER"}), kSuccess);
  const CommandResult recoded = home_.Run({"recode", "ser", "SRM"});
  EXPECT_EQ(recoded.out, "The note set Sermons has the code SRM.\n");
  // The summary carries a code of its own, here SRN where the set has SRM. Saving it therefore
  // changes the code of the set too, and the report has to name the new one.
  const CommandResult summary = home_.Run({"summary", "Sermons", "--set", "^^~SRN~@@<0<>0>"});
  EXPECT_RUN(summary, kSuccess);
  EXPECT_EQ(summary.out, "Saved the summary of Sermons; its code is SRN.\n");
}

// At the start the default set is MyNotes, so the first add lands in MYN with no set named. The
// later steps move the default to Sermons and then close that set, so their order cannot be
// changed.
TEST_F(VellixPeopleChangeTest, TheDefaultSetTakesANoteWhoseSetIsLeftOut) {
  const CommandResult added = home_.Run({"add", "Jn 3:16", "text"});
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.out, "Added the note on John 3:16 in MYN.\n");
  ASSERT_EQ(home_.Run({"create", "Sermons"}).status, kSuccess);
  const CommandResult chosen = home_.Run({"default", "Sermons"});
  EXPECT_EQ(chosen.out, "The default set is Sermons (SER).\n");
  EXPECT_EQ(home_.Run({"add", "Ps 23", "a psalm"}).out, "Added the note on Psalm 23 in SER.\n");
  // A word that is both a code and a book is the code, and said so.
  ASSERT_EQ(home_.Run({"create", "Job"}).status, kSuccess);
  // Read as a set, job leaves "Job 1" for the reference and "x" for the text. Read as a book, it
  // would be the reference itself, and the words after it would be taken for the text.
  const CommandResult both = home_.Run({"add", "job", "Job 1", "x"});
  EXPECT_RUN(both, kSuccess);
  EXPECT_NE(both.err.find("\"job\" is read as the note set Job, not as a book"), std::string::npos)
      << both.err;
  EXPECT_EQ(both.out, "Added the note on Job 1 in JOB.\n");
  ASSERT_EQ(home_.Run({"close", "Sermons"}).status, kSuccess);
  // MyNotes and Job are still open here, yet the add must fail: a closed default is reported, and
  // the note is not quietly put in another set.
  const CommandResult gone = home_.Run({"add", "Ps 24", "x"});
  EXPECT_RUN(gone, kFailure);
  EXPECT_NE(gone.err.find("the default set \"Sermons\" is not open"), std::string::npos)
      << gone.err;
}

// The editor's file names the note in lines that begin with "#|", which are not saved; a note's
// own "#" lines are. An empty text saves nothing in add and edit alike, and a failed editor's text
// is kept in unsaved/.
TEST_F(VellixPeopleChangeTest, TheEditorsFileAndWhatIsSavedOfIt) {
  const std::string seen = home_.File("seen");
  RunOptions editing;
  // A new note with no text on the command line is tried here with input on a terminal. The runs
  // of edit in these tests that set no such option open the editor all the same.
  editing.inputOnTerminal = true;
  // The copy must come before the sed line: it records the file as vellix wrote it, and after the
  // edit it would already hold the heading. The sed pattern matches an empty first line, the place
  // left for the text of a new note.
  editing.environment = {"EDITOR=" + WriteEditor(home_, "e.sh",
                                                 "cp \"$last\" '" + seen +
                                                     "'\nsed -i '1s/^$/# heading/' \"$last\"\n")};
  const CommandResult added = home_.Run({"add", "MYN", "Rom 8:28"}, editing);
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(ReadFile(seen),
            "\n#| The note on Romans 8:28 in MYN (MyNotes).\n"
            "#| Lines that begin with \"#|\" are not saved; a note left empty saves nothing.\n");
  // The heading with a single "#" is saved, while the two "#|" lines below it are gone.
  EXPECT_EQ(home_.Run({"show", "MYN", "Rom 8:28"}).out, "# heading\n");

  // The rows cover an empty text given as an argument, an emptied file for a new note, the same
  // for an edit of a note that does not exist, and for one that does. In the last row the existing
  // note is kept: emptying the file is no way to delete it, that is what rm is for.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kEmpty[] = {
      {{"add", "MYN", "Gen 1:1", ""}, "vellix add: the text is empty"},
      {{"add", "MYN", "Gen 1:1"}, "vellix add: the editor left no text; nothing was saved"},
      {{"edit", "MYN", "Gen 1:1"}, "vellix edit: the editor left no text; nothing was saved"},
      {{"edit", "MYN", "Rom 8:28"}, "the note on Romans 8:28 in MYN was left as it was"},
  };
  RunOptions emptying;
  emptying.inputOnTerminal = true;
  // The script cuts the file to zero bytes, so even the "#|" lines are gone, and vellix must cope
  // with a file that holds nothing at all.
  emptying.environment = {"EDITOR=" + WriteEditor(home_, "empty.sh", ": > \"$last\"\n")};
  for (const auto& c : kEmpty) {
    const CommandResult result = home_.Run(c.args, emptying);
    EXPECT_EQ(result.status, kFailure) << c.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Three of the rows above aimed at Gen 1:1; none of them may have left an empty note behind.
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:1"}), kNothingFound);

  RunOptions failing;
  // The script writes one line of text and one "#|" line and then exits with 1, as an editor does
  // when the user gives up or it breaks after typing. The doubled backslashes leave \n for the
  // shell's printf to turn into line ends.
  failing.environment = {
      "EDITOR=" + WriteEditor(home_, "cq.sh", "printf 'typed\\n#| x\\n' > \"$last\"\nexit 1\n")};
  const CommandResult failed = home_.Run({"edit", "MYN", "Gen 1:2"}, failing);
  EXPECT_RUN(failed, kFailure);
  const std::string kept = KeptPath(failed.err);
  // ASSERT, because without a path there is no file for the checks below to read.
  ASSERT_NE(kept, "") << failed.err;
  EXPECT_NE(kept.find("/unsaved/"), std::string::npos) << kept;
  // The kept file has been through the same stripping as a saved note: the "#| x" line is gone,
  // and so is the line end after "typed".
  EXPECT_EQ(ReadFile(kept), "typed");
}

TEST_F(VellixPeopleChangeTest, CodesInAnyCaseAndTheFilesOfTheUserAlone) {
  // Two characters are too few whatever their case, so this is a usage error. It also must not
  // leave a set behind, since the next create uses the name Work again.
  const CommandResult two = home_.Run({"create", "--code", "ws", "Work"});
  EXPECT_RUN(two, kUsage);
  EXPECT_NE(two.err.find("\"ws\" is no code: a code is three letters or digits, in any case"),
            std::string::npos)
      << two.err;
  const CommandResult lower = home_.Run({"create", "--code", "ws1", "Work"});
  EXPECT_EQ(lower.out, "Created the note set Work with code WS1.\n");
  // The word struct is needed because a function named stat hides the type of the same name.
  struct stat status {};
  ASSERT_EQ(::stat((home_.NotesFolder() + "/Work").c_str(), &status), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits; 0600 lets the
  // owner read and write and gives nobody else access.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Work was made by create, MyNotes by vellix itself with no command asking for it; both must end
  // up with the same mode.
  ASSERT_EQ(::stat((home_.NotesFolder() + "/MyNotes").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// On a terminal, a long listing goes through $PAGER and previews use the terminal's width; to a
// pipe, neither.
TEST_F(VellixPeopleChangeTest, APagerAndTheWidthOnATerminalOnly) {
  // The text must be longer than both previews, 143 characters on the terminal and 60 in the pipe,
  // or neither would be cut and the "..." would not appear.
  const std::string text(150, 'x');
  ASSERT_EQ(home_.Run({"add", "MYN", "Ps 1", text}).status, kSuccess);
  RunOptions terminal;
  terminal.outputOnTerminal = true;
  terminal.terminalColumns = 160;
  // The pager is a command with an argument, and the prefix it adds proves that the output went
  // through it. It also ends by itself, so the test does not wait for a key.
  terminal.environment = {"PAGER=sed s/^/paged:/"};
  const CommandResult paged = home_.Run({"notes", "Ps 1"}, terminal);
  EXPECT_RUN(paged, kSuccess);
  // 160 columns less "MYN Psalms 1: " and "...".
  EXPECT_EQ(paged.out, "paged:MYN Psalms 1: " + std::string(143, 'x') + "...\r\n");
  // PAGER is set to the same value as before, so the missing prefix is due to the pipe and not to
  // a missing pager.
  RunOptions piped;
  piped.environment = {"PAGER=sed s/^/paged:/"};
  EXPECT_EQ(home_.Run({"notes", "Ps 1"}, piped).out,
            "MYN Psalms 1: " + std::string(60, 'x') + "...\n");
}

// Looks for a configuration file in the system's SWORD folder whose name without extension equals
// the module's name, ignoring case.
bool TextInstalled(const std::string& module) {
  std::error_code error;
  // With the error_code overload a folder that is absent gives an empty range instead of an
  // exception, and the function returns false.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sword/mods.d", error)) {
    std::string name = entry.path().stem().string();
    // Both names are lowered because the file may be engkjv2006eb.conf while the module is
    // engKJV2006eb. The cast to unsigned char is required: tolower is undefined for negative
    // values, which a plain char can have.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string wanted = module;
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == wanted) return true;
  }
  return false;
}

// --text prints the verse text from an installed Bible text, named or configured; without one it
// says how to install one.
TEST_F(VellixPeopleChangeTest, TheVerseTextBesideTheNote) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Jn 11:35", "short"}).status, kSuccess);
  // This part needs no installed text, so it comes before the skips and runs on every machine.
  const CommandResult missing = home_.Run({"show", "--text=NoSuchText", "MYN", "Jn 11:35"});
  EXPECT_RUN(missing, kFailure);
  // Said why, whether this vellix has the Bible-text module or was built without it.
  EXPECT_TRUE(missing.err.find("no Bible text module \"NoSuchText\" is installed (Debian: "
                               "sword-text-kjv gives engKJV2006eb)") != std::string::npos ||
              missing.err.find("built without the Bible-text library") != std::string::npos)
      << missing.err;
  const std::string module = "engKJV2006eb";
  // GTEST_SKIP returns from the test at once, so what follows may rely on the module's file being
  // there.
  if (!TextInstalled(module)) GTEST_SKIP() << "the Bible text " << module << " is not installed";
  const CommandResult shown = home_.Run({"show", "--text=" + module, "MYN", "Jn 11:35"});
  // The module can be installed and vellix still lack the library to read it, which shows only
  // when the command is run.
  if (shown.err.find("built without") != std::string::npos) GTEST_SKIP() << shown.err;
  EXPECT_RUN(shown, kSuccess);
  // show prints the verse above the note, while notes, further down, prints it below the note's
  // line.
  EXPECT_EQ(shown.out, "    11:35 Jesus wept.\n\nshort\n");
  // The old content is read and written back with the new section after it, so the settings
  // already in the file are kept. From here on a bare --text uses this text, and so does the edit
  // at the end.
  WriteFile(home_.ConfigFile(),
            ReadFile(home_.ConfigFile()) + "\n[vellix]\nBibleText=" + module + "\n");
  EXPECT_EQ(home_.Run({"notes", "--text", "Jn 11:35"}).out,
            "MYN John 11:35: short\n    11:35 Jesus wept.\n\n");
  const std::string seen = home_.File("seen");
  RunOptions editing;
  // The script copies the file and changes nothing, and such an edit counts as a success. The
  // verse stands in a "#|" line, so it is there to read but does not become part of the note.
  editing.environment = {"EDITOR=" + WriteEditor(home_, "e.sh", "cp \"$last\" '" + seen + "'\n")};
  EXPECT_RUN(home_.Run({"edit", "MYN", "Jn 11:35"}, editing), kSuccess);
  EXPECT_NE(ReadFile(seen).find("#| 11:35 Jesus wept.\n"), std::string::npos) << ReadFile(seen);
}

}  // namespace
}  // namespace vellix::cli::testing
