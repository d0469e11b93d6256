// The note commands of vellix end to end, each run in a temporary HOME with its own XDG folders:
// the first run, every command's main path and errors, export and import, a stopped search.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_case.h"
#include "command_runner.h"
#include "vellix_home.h"

namespace vellix::cli::testing {
namespace {

// Runs the vellix note commands as a user would and compares exit status, standard output,
// standard error and the files left behind. Cases that change nothing are rows of kReadingCases
// and share the one home SeededHome builds on first use. Tests that change notes derive from
// VellixNotesTest, which gives each a new home whose first run is already over; the plain TEST
// cases build a home themselves or do without. Exports carry dates, so a test that compares one
// with fixed text calls DateEveryChange after its last save and before the export.
const std::string kGenesisNote = "In the beginning God created the heaven and the earth.";

// Gives the 255 bytes 1 to 255 in rising order, line feed, carriage return and escape among them.
// Zero is left out because the note commands refuse it (see AddRefusals). The counter is an int
// since an 8-bit one could not pass 255 and the loop would not end. The last byte is 0xff, so a
// line end appended by a caller is the one that add takes off.
std::string EveryByteButZero() {
  std::string bytes;
  for (int byte = 1; byte <= 255; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

// Every change of the seeded home's notes is dated at this time (2026-01-01 00:00 UTC).
constexpr std::int64_t kSeedTime = 1767225600;
// The dates of each of its notes, as an export writes them.
const std::string kSeedDates = R"("made":"2026-01-01T00:00:00Z","changed":"2026-01-01T00:00:00Z",)";
// The whole export of the seeded home: one JSON object a line, set by set in the order they are
// listed, the chapter note ahead of the span although Seed adds the span first. Inside a raw
// string \n is two characters, the JSON escape of the note's own line break; the separate "\n"
// pieces are the real line ends. kSeedDates has to stay defined above, since strings at namespace
// scope are built in the order of their definitions.
const std::string kExport =
    R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1",)" + kSeedDates +
    R"("text":"A chapter note\nabout the creation"})"
    "\n"
    R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1-5",)" +
    kSeedDates +
    R"("text":"In the beginning God created the heaven and the earth."})"
    "\n"
    R"({"code":"MYN","set":"MyNotes","ref":"Matthew 1:1 - Revelation 22:21",)" +
    kSeedDates +
    R"("text":"The New Testament whole"})"
    "\n"
    R"({"code":"STU","set":"Study","ref":"Genesis 1:3",)" +
    kSeedDates +
    R"("text":"Let there be light"})"
    "\n"
    R"({"code":"STU","set":"Study","ref":"Jude",)" +
    kSeedDates +
    R"("text":"Contend for the faith"})"
    "\n";

// One home shared by the cases that only read: two note sets, MYN (the first run's) and STU (not
// one of the user's: its summary's second number is 1), with notes on a span, a chapter, a range
// across the whole New Testament (whose 20-character text the library cuts), a verse and a book.
class SeededHome {
 public:
  // The function-local static is built at the first call, so a run filtered down to other tests
  // pays nothing for it, and it is destroyed at the end of the program, which removes the folder.
  // Callers get a const home, but Run is const too: a case that saves or deletes through it would
  // change what later cases see.
  static const VellixTestHome& Get() {
    static const std::unique_ptr<VellixTestHome> home = Seed();
    return *home;
  }

 private:
  // Fills a new home by running the commands themselves, so the reading cases rest on add, create
  // and summary working. The failures are reported with EXPECT because an ASSERT returns without a
  // value and does not compile in a function that returns one. The home is returned even after a
  // failed step, and the cases then fail on their output too.
  static std::unique_ptr<VellixTestHome> Seed() {
    auto home = std::make_unique<VellixTestHome>();
    // The order counts. The first command is also the home's first run, which makes MyNotes with
    // the code MYN; STU can be named only after create has made Study. The last step writes
    // Study's summary with its code unchanged and 1 as the second number, which is what makes sets
    // print "other" and "own":false for it.
    const std::vector<std::vector<std::string>> steps = {
        {"add", "MYN", "Gen 1:1-5", kGenesisNote},
        {"add", "MYN", "Gen 1", "A chapter note\nabout the creation"},
        {"add", "MYN", "Mt 1:1-Rev 22:21", "The New Testament whole"},
        {"create", "Study"},
        {"add", "STU", "Gen 1:3", "Let there be light"},
        {"add", "STU", "Jude", "Contend for the faith"},
        {"summary", "Study", "--set", "^^~STU~@@<0<>1>"},
    };
    // A failing step does not end the loop; its command name and error text are added to the
    // report, so the first broken step can be told from those that fail because of it.
    for (const std::vector<std::string>& step : steps) {
      const CommandResult result = home->Run(step);
      EXPECT_EQ(result.status, kSuccess) << step.front() << ": " << result.err;
    }
    // Every change of the notes was made at the same fixed time, so the dates the cases show are
    // known (kSeedTime).
    home->DateEveryChange(kSeedTime);
    return home;
  }
};

// Each row holds a name, the arguments, the exit status, the expected output and error text and,
// in some rows, how to match them. Only commands that change no note belong here, since the rows
// share a home. Numbers in the JSON rows count from 0: in "Let there be light" the word light has
// offset 13 and length 5, and earth has position 48 in the Genesis note. NotesJson expects
// kNothingFound although Gen 1:4 has notes, because its second passage, Ps 119, has none.
const CommandCase kReadingCases[] = {
    // sets
    {"Sets", {"sets"}, kSuccess, "MYN  yours  MyNotes\nSTU  other  Study\n", ""},
    {"SetsJson",
     {"sets", "--json"},
     kSuccess,
     R"([{"name":"MyNotes","code":"MYN","own":true,"reachable":true,"notes":3},)"
     R"({"name":"Study","code":"STU","own":false,"reachable":true,"notes":2}])"
     "\n",
     ""},

    // show
    {"Show", {"show", "MYN", "Gen 1:1-5"}, kSuccess, kGenesisNote + "\n", ""},
    {"ShowAnySpellingOfThePassage",
     {"show", "MYN", "genesis 1:1-5"},
     kSuccess,
     kGenesisNote + "\n",
     ""},
    {"ShowAcrossTheWholeNewTestament",
     {"show", "MYN", "Matthew 1:1 - Revelation 22:21"},
     kSuccess,
     "The New Testament whole\n",
     ""},
    {"ShowNoNote",
     {"show", "MYN", "Gen 2:1"},
     kNothingFound,
     "",
     "vellix show: there is no note on Genesis 2:1 in MYN\n"},
    {"ShowUnknownCode",
     {"show", "XYZ", "Gen 1:1"},
     kFailure,
     "",
     "vellix show: no open note set has the code \"XYZ\""},
    {"ShowCodesMatchWithoutRegardToCase",
     {"show", "myn", "Gen 1:1-5"},
     kSuccess,
     kGenesisNote + "\n",
     ""},
    {"ShowMisspelledCode",
     {"show", "MYM", "Gen 1:1-5"},
     kFailure,
     "",
     "no open note set has the code \"MYM\" (vellix sets lists the codes); did you mean MYN?"},
    {"ShowNoPassage",
     {"show", "MYN", "Gen 1:40"},
     kNothingFound,
     "",
     "\"Gen 1:40\" names no passage: Genesis 1 has 31 verses"},
    {"ShowSummaryIsNoPassage", {"show", "MYN", "Summary"}, kNothingFound, "", "names no passage"},
    {"ShowCodeOfTwoCharactersNamesNoSet",
     {"show", "MY", "Gen 1:1"},
     kFailure,
     "",
     "no open note set has the code \"MY\""},

    // notes
    {"NotesOfAVerse",
     {"notes", "Gen 1:3"},
     kSuccess,
     "MYN Genesis 1: A chapter note...\nMYN Genesis 1:1-5: " + kGenesisNote +
         "\nSTU Genesis 1:3: Let there be light\n",
     ""},
    {"NotesOfAVerseOutsideEveryNote",
     {"notes", "Gen 2:1"},
     kNothingFound,
     "",
     "vellix notes: no notes in Genesis 2:1\n"},
    {"NotesOfAChapterHoldTheNotesInsideIt",
     {"notes", "Gen 1"},
     kSuccess,
     "MYN Genesis 1: A chapter note...\nMYN Genesis 1:1-5: " + kGenesisNote +
         "\nSTU Genesis 1:3: Let there be light\n",
     ""},
    {"NotesOfABookAndARangeAcrossBooks",
     {"notes", "Jude"},
     kSuccess,
     "MYN Matthew 1:1 - Revelation 22:21: The New Testament whole\nSTU Jude: Contend for the "
     "faith\n",
     ""},
    {"NotesOfAChapterInsideALongRange",
     {"notes", "Rom 8"},
     kSuccess,
     "MYN Matthew 1:1 - Revelation 22:21: The New Testament whole\n",
     ""},
    {"NotesOfAChapterWithoutNotes",
     {"notes", "Ps 119"},
     kNothingFound,
     "",
     "vellix notes: no notes in Psalm 119\n"},
    {"NotesOfASpan",
     {"notes", "Gen 1:4-2:3"},
     kSuccess,
     "MYN Genesis 1: A chapter note...\nMYN Genesis 1:1-5: " + kGenesisNote + "\n",
     ""},
    {"NotesOfSeveralPassagesAreHeaded",
     {"notes", "Gen 1:5", "3 John"},
     kSuccess,
     "== Genesis 1:5\nMYN Genesis 1: A chapter note...\nMYN Genesis 1:1-5: " + kGenesisNote +
         "\n== 3 John\n"
         "MYN Matthew 1:1 - Revelation 22:21: The New Testament whole\n",
     ""},
    {"NotesFull",
     {"notes", "--full", "Gen 1:2"},
     kSuccess,
     "MYN Genesis 1\nA chapter note\nabout the creation\n\nMYN Genesis 1:1-5\n" + kGenesisNote +
         "\n\n",
     ""},
    {"NotesLong",
     {"notes", "--long", "Gen 1:31"},
     kSuccess,
     "MYN Genesis 1 (made 2026-01-01 00:00 UTC, changed 2026-01-01 00:00 UTC): A chapter note...\n",
     ""},
    {"NotesNoPassage", {"notes", "Hezekiah 1:1"}, kNothingFound, "", "names no passage"},
    {"NotesJson",
     {"notes", "--json", "Gen 1:4", "Ps 119"},
     kNothingFound,
     R"([{"input":"Gen 1:4","found":true,"text":"Genesis 1:4","notes":[)"
     R"({"code":"MYN","ref":"Genesis 1","first":1,"last":31,"preview":"A chapter note...",)"
     R"("made":"2026-01-01T00:00:00Z","changed":"2026-01-01T00:00:00Z"},)"
     R"({"code":"MYN","ref":"Genesis 1:1-5","first":1,"last":5,"preview":")" +
         kGenesisNote +
         R"(","made":"2026-01-01T00:00:00Z","changed":"2026-01-01T00:00:00Z"}]},)"
         R"({"input":"Ps 119","found":true,"text":"Psalms 119","notes":[]}])"
         "\n",
     "no notes in Psalm 119"},
    {"NotesJsonFull",
     {"notes", "--json", "--full", "Gen 1:31"},
     kSuccess,
     R"([{"input":"Gen 1:31","found":true,"text":"Genesis 1:31","notes":[)"
     R"({"code":"MYN","ref":"Genesis 1","first":1,"last":31,)"
     R"("text":"A chapter note\nabout the creation",)"
     R"("made":"2026-01-01T00:00:00Z","changed":"2026-01-01T00:00:00Z"}]}])"
     "\n",
     ""},

    // search: the word search by default
    {"SearchWords",
     {"search", "BEGINNING"},
     kSuccess,
     "MYN Genesis 1:1-5: " + kGenesisNote + "\n",
     ""},
    {"SearchWordsIsNoSubstring", {"search", "begin"}, kNothingFound, "", "no note holds the words"},
    {"SearchWordsPrefixAndLineOfTheMatch",
     {"search", "creat*"},
     kSuccess,
     "MYN Genesis 1:1-5: " + kGenesisNote + "\nMYN Genesis 1: about the creation\n",
     ""},
    {"SearchWordsPhraseRanked",
     {"search", "--rank", "\"let there be\""},
     kSuccess,
     "STU Genesis 1:3: Let there be light\n",
     ""},
    {"SearchWordsUnreadable",
     {"search", "\"let there"},
     kFailure,
     "",
     "has a quote that is not closed",
     Match::kContains},
    {"SearchWordsJson",
     {"search", "--json", "--code", "STU", "light"},
     kSuccess,
     R"({"search":"light","mode":"words","hits":[{"code":"STU","ref":"Genesis 1:3","score":0,)"
     R"("matches":[{"offset":13,"length":5}],"text":"Let there be light"}]})"
     "\n",
     ""},
    {"SearchWordsWithCase", {"search", "--case", "light"}, kUsage, "", "--case needs --substring"},
    {"Search",
     {"search", "--substring", "beginning"},
     kSuccess,
     "MYN Genesis 1:1-5: " + kGenesisNote + "\n",
     ""},
    {"SearchIgnoresCase",
     {"search", "--substring", "LIGHT"},
     kSuccess,
     "STU Genesis 1:3: Let there be light\n",
     ""},
    {"SearchWithCase",
     {"search", "--substring", "--case", "LIGHT"},
     kNothingFound,
     "",
     "no note holds \"LIGHT\""},
    {"SearchShowsTheLineOfTheMatch",
     {"search", "--substring", "creation"},
     kSuccess,
     "MYN Genesis 1: about the creation\n",
     ""},
    {"SearchFindsTheNoteOfACutReference",
     {"search", "--substring", "testament"},
     kSuccess,
     "MYN Matthew 1:1 - Revelation 22:21: The New Testament whole\n",
     ""},
    {"SearchOneSet",
     {"search", "--substring", "--code", "STU", "the"},
     kSuccess,
     "STU Genesis 1:3: Let there be light\nSTU Jude: Contend for the faith\n",
     ""},
    {"SearchOneSetWithoutHit",
     {"search", "--substring", "--code", "MYN", "light"},
     kNothingFound,
     "",
     "no note holds"},
    {"SearchOneSetCodeInAnyCase",
     {"search", "--substring", "--code", "stu", "light"},
     kSuccess,
     "STU Genesis 1:3: Let there be light\n",
     ""},
    {"SearchUnknownCode",
     {"search", "--substring", "--code", "XYZ", "light"},
     kFailure,
     "",
     "no open note set has the code \"XYZ\""},
    {"SearchJson",
     {"search", "--substring", "--json", "earth"},
     kSuccess,
     R"({"search":"earth","hits":[{"code":"MYN","ref":"Genesis 1:1-5","position":48,)"
     R"("line":"In the beginning God created the heaven and the earth."}],"stopped":false})"
     "\n",
     ""},

    // export
    {"Export", {"export"}, kSuccess, kExport, ""},
    {"ExportJsonArray",
     {"export", "--json"},
     kSuccess,
     R"([{"code":"MYN","set":"MyNotes","ref":"Genesis 1","made":"2026-01-01T00:00:00Z",)"
     R"("changed":"2026-01-01T00:00:00Z","text":"A chapter note)",
     "",
     Match::kContains},

    // summary
    {"Summary", {"summary", "MyNotes"}, kSuccess, "^^~MYN~@@<0<>0>\n", ""},
    {"SummaryOfNoSet",
     {"summary", "Nothing"},
     kNothingFound,
     "",
     "vellix summary: there is no note set \"Nothing\""},

    // help
    {"AddHelp",
     {"add", "--help"},
     kSuccess,
     "vellix add MYN 'Gen 1:1-5' 'In the beginning'",
     "",
     Match::kContains},
    {"NotesHelp", {"notes", "--help"}, kSuccess, "vellix notes 'Rom 8'", "", Match::kContains},
    {"SearchHelp",
     {"search", "--substring", "--help"},
     kSuccess,
     "vellix search beginning",
     "",
     Match::kContains},
    {"SetsHelp", {"sets", "--help"}, kSuccess, "vellix sets --json", "", Match::kContains},
    {"ExportHelp",
     {"export", "--help"},
     kSuccess,
     "vellix export > notes.jsonl",
     "",
     Match::kContains},
    {"ImportHelp",
     {"import", "--help"},
     kSuccess,
     "vellix import notes.jsonl",
     "",
     Match::kContains},
    {"HelpNamesConfig", {"--help"}, kSuccess, "--config FILE", "", Match::kContains},
};

// Holds no state of its own: the parameter is the row, and the home comes from SeededHome. The
// cases can therefore run in any order or one at a time.
class VellixReadingTest : public ::testing::TestWithParam<CommandCase> {};

// The one body behind the rows of kReadingCases. It runs the row's arguments in the shared home
// and hands the result with the same row to ExpectAsCase, so a new reading case needs a row and no
// code.
TEST_P(VellixReadingTest, WritesAndExitsAsExpected) {
  ExpectAsCase(SeededHome::Get().Run(GetParam().args), GetParam());
}

// CaseName supplies the last part of each test's name. GoogleTest wants these unique within the
// suite and made of letters, digits and underscores, which is why the rows have names such as
// NotesOfASpan.
INSTANTIATE_TEST_SUITE_P(Cases, VellixReadingTest, ::testing::ValuesIn(kReadingCases), CaseName);

// GoogleTest builds a new fixture for each test, so a test here may save, delete or rename files
// without touching another's home. Because SetUp has used up the first run, its message does not
// show in the tests' own results, and a test can compare the whole error text, as
// SearchShowsProgressOnATerminalOnly does.
class VellixNotesTest : public ::testing::Test {
 protected:
  // The first run, made by a command that changes nothing.
  void SetUp() override { ASSERT_EQ(home_.Run({"sets"}).status, kSuccess); }

  // Its constructor makes just the home folder; the configuration and the notes folder exist from
  // SetUp's command on. It is destroyed with the fixture, so paths taken from it hold for the one
  // test.
  VellixTestHome home_;
};

// A run whose environment has HOME alone of the variables that place the default home.
RunOptions HomeOnly(const std::string& home) {
  // The argument is the whole entry, "HOME=" included, not the folder alone. These options are
  // meant for RunVellix itself: VellixTestHome::Run would put the home's XDG variables in front of
  // them, and the fallback to HOME would not be reached.
  RunOptions options;
  options.environment = {home};
  return options;
}

// Starts from a home in which nothing has run and follows what the first command leaves: the
// message, the configuration, the note file and the folder's mode. This is why it is a plain TEST,
// as the fixture would have made the first run already.
TEST(VellixFirstRunTest, MakesTheHomeAndTheFirstNoteSet) {
  const VellixTestHome home;
  const CommandResult first = home.Run({"sets"});
  EXPECT_RUN(first, kSuccess);
  EXPECT_EQ(first.out, "MYN  yours  MyNotes\n");
  EXPECT_NE(first.err.find("first run"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("its code is MYN"), std::string::npos) << first.err;
  // Compared as a whole, so an added setting, another order or a changed comment line fails here.
  // Other tests build on this form: they cut the last line end off and append to the NotesToView
  // list, which works because that list is the last line.
  EXPECT_EQ(ReadFile(home.ConfigFile()),
            "; vellix: where the note files are, and which note sets to open\n[Path]\nNotes=" +
                home.NotesFolder() + "\n\n[Annotation Files]\nNotesToView=MyNotes\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(home.NotesFolder() + "/MyNotes"));
  struct stat status {};
  ASSERT_EQ(::stat(home.NotesFolder().c_str(), &status), 0);
  // st_mode holds the file type as well, so the mask keeps the nine permission bits before the
  // comparison. 0700 leaves the folder to its owner; the umask alone would commonly give 0755.
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // The same command again in the same home. The configuration now exists, so the run has nothing
  // to announce and standard error must be empty, not just free of the words "first run".
  const CommandResult second = home.Run({"sets"});
  EXPECT_RUN(second, kSuccess);
  EXPECT_EQ(second.err, "") << "only the first run says so";
}

// The configuration the first run makes is the user's alone, as its folder is, whatever the umask
// leaves to others.
TEST(VellixFirstRunTest, TheConfigurationIsReadableByTheUserAlone) {
  const VellixTestHome home;
  EXPECT_RUN(home.Run({"sets"}), kSuccess);
  // Checks the file and then the folder that holds it, each by its own path. The mask 0077 looks
  // at the bits of group and others alone, so 0600 and 0700 both pass, while 0644 leaves 0044 and
  // fails.
  for (const std::string& path :
       {home.ConfigFile(), std::filesystem::path(home.ConfigFile()).parent_path().string()}) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & 0077, 0u) << path;
  }
}

TEST(VellixFirstRunTest, FallsBackToHomeWithoutXdgFolders) {
  const VellixTestHome home;
  // Uses RunVellix and not home.Run, so neither XDG_CONFIG_HOME nor XDG_DATA_HOME is among the
  // variables given. The home then lies under HOME, in .config for the configuration and
  // .local/share for the notes, as the next two checks show.
  const CommandResult result = RunVellix({"sets"}, HomeOnly("HOME=" + home.File("home")));
  EXPECT_RUN(result, kSuccess);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.File("home/.config/vellix/vellix.ini")));
  EXPECT_TRUE(
      std::filesystem::is_regular_file(home.File("home/.local/share/vellix/notes/MyNotes")));
}

TEST(VellixFirstRunTest, WithoutAHomeIsAFailure) {
  // With no XDG variable to fall back on, a HOME that does not start at the root leaves no place
  // for the home, and the command has to say so and fail instead of making folders below the
  // current one.
  const CommandResult result = RunVellix({"sets"}, HomeOnly("HOME=relative"));
  EXPECT_RUN(result, kFailure);
  EXPECT_NE(result.err.find("HOME is not set to an absolute folder"), std::string::npos);
}

TEST(VellixConfigurationTest, UnreadableConfigurationIsAFailure) {
  const VellixTestHome home;
  // Two ways for a configuration to be unreadable: the path is a folder, or nothing is there. A
  // missing file named with --config counts as a failure and does not set off a first run, as a
  // missing default one does.
  for (const std::string& config : {home.Folder(), home.File("missing.ini")}) {
    const CommandResult result = home.Run({"--config", config, "sets"});
    EXPECT_RUN(result, kFailure);
    EXPECT_NE(result.err.find("vellix sets: cannot read the configuration"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST(VellixConfigurationTest, ConfigOptionNamesAnotherConfiguration) {
  const VellixTestHome home;
  std::filesystem::create_directory(home.File("other"));
  const std::string config = home.File("other.ini");
  // The list is empty, so this configuration starts with no set at all, and its notes folder was
  // made just above. No first run takes place here, which is why the test creates the set Other
  // itself.
  WriteFile(config, "[Path]\nNotes=" + home.File("other") + "\n[Annotation Files]\nNotesToView=\n");
  // The three commands put --config before the command name, right after it and behind the last
  // argument. The option has to mean the same in each place; if one were read differently, that
  // command would not find the set with the code OTH.
  EXPECT_RUN(home.Run({"--config", config, "create", "Other"}), kSuccess);
  EXPECT_RUN(home.Run({"add", "--config", config, "OTH", "Ps 23", "shepherd"}), kSuccess);
  EXPECT_EQ(home.Run({"show", "OTH", "Ps 23", "--config", config}).out, "shepherd\n");
  // This holds because the test is no VellixNotesTest: with the fixture the default configuration
  // would exist from SetUp on, and a command that wrongly used it could not be noticed this way.
  EXPECT_FALSE(std::filesystem::exists(home.ConfigFile())) << "the default home stays untouched";
}

// The library takes a configuration path of at most VX_CONFIG_PATH_MAX characters. A longer one,
// given or the default home's, is refused before anything is read or made, with a message that
// says so (rather than the library's "No notes folder is set" at the first call that needs the
// folder); a shorter symbolic link to the same file works.
TEST(VellixConfigurationTest, AConfigurationPathTooLongForTheLibraryIsRefused) {
  const VellixTestHome home;
  // 130 characters are more than the 128 allowed before the scratch folder's own path and
  // "/vellix.ini" are added, so the path is too long wherever the temporary folder lies. A single
  // name of 130 is still within what common file systems accept.
  const std::string deep = home.File(std::string(130, 'd'));
  std::filesystem::create_directories(deep);
  // The notes folder is really there, so the refusal below can come from the length alone and not
  // from a missing folder.
  std::filesystem::create_directories(home.File("notes"));
  const std::string config = deep + "/vellix.ini";
  const std::string text =
      "[Path]\nNotes=" + home.File("notes") + "\n[Annotation Files]\nNotesToView=\n";
  WriteFile(config, text);
  CommandResult result = home.Run({"--config", config, "create", "Alpha"});
  EXPECT_RUN(result, kFailure);
  // The first 47 characters end with the opening quote and the first slash of the path. That shows
  // the message gives the absolute path without the test having to know the scratch folder's name.
  EXPECT_EQ(result.err.substr(0, 47), "vellix create: the path of the configuration \"/");
  // The length is worked out from the path used here, since it changes with the temporary folder.
  // Together with the check of the start, this leaves only the path in between unchecked.
  EXPECT_TRUE(result.err.ends_with(" is " + std::to_string(config.size()) +
                                   " characters long, longer than the 128 the library takes; "
                                   "give --config a shorter path to it, such as a symbolic "
                                   "link\n"))
      << result.err;
  // The file keeps its bytes and no set file appears, so the command stopped before it did any
  // part of its work, not halfway through it.
  EXPECT_EQ(ReadFile(config), text);
  EXPECT_FALSE(std::filesystem::exists(home.File("notes/Alpha")));

  // The same limit for the default home: XDG_CONFIG_HOME points into the long folder, so the
  // configuration would be its vellix/vellix.ini. The refusal has to come before the first run
  // makes that folder, which the check for deep + "/vellix" shows.
  RunOptions deepHome = HomeOnly("HOME=" + home.File("home"));
  deepHome.environment.push_back("XDG_CONFIG_HOME=" + deep);
  result = RunVellix({"sets"}, deepHome);
  EXPECT_RUN(result, kFailure);
  EXPECT_NE(result.err.find("vellix sets: the path of the configuration"), std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(deep + "/vellix")) << "nothing of the home was made";

  // The link is short and its target is the same long path, so it is the length of the path given
  // that counts and not that of the file it leads to. The scratch folder's path must itself be
  // short enough for short.ini to stay within the limit.
  const std::string link = home.File("short.ini");
  std::filesystem::create_symlink(config, link);
  EXPECT_RUN(home.Run({"--config", link, "create", "Alpha"}), kSuccess);
  // Reads the file by its long path: the new set has arrived in the link's target, so the command
  // wrote through the link and did not put a new file in its place.
  EXPECT_NE(ReadFile(config).find("NotesToView=Alpha\n"), std::string::npos);
}

TEST(VellixConfigurationTest, ConfigurationWithoutNotesFolderIsAFailure) {
  const VellixTestHome home;
  const std::string config = home.File("bare.ini");
  // A set is listed but there is no [Path] section, so vellix cannot know where the file of A
  // would be. The failure has to name the missing folder, not the missing set.
  WriteFile(config, "[Annotation Files]\nNotesToView=A\n");
  const CommandResult result = home.Run({"--config", config, "sets"});
  EXPECT_RUN(result, kFailure);
  EXPECT_NE(result.err.find("names no notes folder"), std::string::npos) << result.err;
}

TEST_F(VellixNotesTest, AddTakesTheTextFromTheArgumentOrStandardInput) {
  const CommandResult added = home_.Run({"add", "MYN", "Gen 1:1-5", "In the beginning"});
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.out, "Added the note on Genesis 1:1-5 in MYN.\n");
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1-5"}).out, "In the beginning\n");

  // One line end at the end of standard input is taken off; any other stays.
  EXPECT_RUN(home_.RunWithInput({"add", "MYN", "Ps 23"}, "The Lord\nis my shepherd\n\n"), kSuccess);
  // The input ends in two line ends; one is taken off and "The Lord\nis my shepherd\n" is saved.
  // show adds a line end only where the text has none, so this output would be the same had both
  // been removed. The export below settles it: its text still ends in \n.
  EXPECT_EQ(home_.Run({"show", "MYN", "Ps 23"}).out, "The Lord\nis my shepherd\n");
  // Comes after both saves and before the export. Without it the export would hold the time of the
  // test run and could not be compared with kSeedDates.
  home_.DateEveryChange(kSeedTime);
  EXPECT_EQ(home_.Run({"export"}).out, R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1-5",)" +
                                           kSeedDates +
                                           R"("text":"In the beginning"})"
                                           "\n"
                                           R"({"code":"MYN","set":"MyNotes","ref":"Psalms 23",)" +
                                           kSeedDates +
                                           R"("text":"The Lord\nis my shepherd\n"})"
                                           "\n");
}

// An unquoted "John 3:17" reaches vellix as the words John and 3:17: read as the verse, not as a
// note on all of John with the text "3:17"; quoted, and in any common spelling, it is the verse.
TEST_F(VellixNotesTest, AddReadsTheWholeReferenceOrNone) {
  // The reference is split over two arguments as a shell would pass it without quotes, with the
  // text as a third. add has to join the first two and take the last as the text.
  const CommandResult split = home_.Run({"add", "MYN", "John", "3:17", "the world"});
  EXPECT_RUN(split, kSuccess);
  EXPECT_EQ(split.err, "vellix add: \"John 3:17\" is read as John 3:17\n");
  // Shows that no note on the whole book was saved by the split form. The output of add alone
  // would not tell, as it could name one passage and save another.
  EXPECT_RUN(home_.Run({"show", "MYN", "John"}), kNothingFound);
  // rm joins the words of a reference in the same way. It also clears the verse for the add
  // further down, which would otherwise be refused because a note on John 3:17 exists.
  EXPECT_RUN(home_.Run({"rm", "MYN", "John", "3:17"}), kSuccess);

  // The leading part, Rom 8:28, is a good reference. Saving the note there would drop the "ff"
  // without a word, so the whole is refused and the message quotes the rest that could not be
  // read.
  const CommandResult halfRead = home_.Run({"add", "MYN", "Rom 8:28ff", "all things"});
  EXPECT_RUN(halfRead, kNothingFound);
  EXPECT_NE(halfRead.err.find("\"ff\" after \"Rom 8:28\""), std::string::npos) << halfRead.err;

  const CommandResult added = home_.Run({"add", "MYN", "John 3:17", "not to condemn"});
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(added.out, "Added the note on John 3:17 in MYN.\n");
  const CommandResult rewritten = home_.Run({"show", "MYN", "Jn 3.17"});
  EXPECT_EQ(rewritten.out, "not to condemn\n");
  EXPECT_EQ(rewritten.err, "vellix show: \"Jn 3.17\" is read as John 3:17\n");
  // Saved by a range of chapters and shown by its first and last verse: Matthew 5-7 is the same
  // passage as 5:1-7:29, as chapter 7 ends at verse 29. Both spellings have to reach one note.
  EXPECT_RUN(home_.Run({"add", "MYN", "Matt 5-7", "the sermon"}), kSuccess);
  EXPECT_EQ(home_.Run({"show", "MYN", "Matthew 5:1-7:29"}).out, "the sermon\n");
  const CommandResult list = home_.Run({"add", "MYN", "Gen 1:1; 2:3", "x"});
  EXPECT_RUN(list, kNothingFound);
  EXPECT_NE(list.err.find("is a list; a note is on one passage"), std::string::npos) << list.err;
}

TEST_F(VellixNotesTest, AddRefusesToReplaceUnlessTold) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "first"}).status, kSuccess);
  const CommandResult again = home_.Run({"add", "MYN", "Gen 1:1", "second"});
  EXPECT_RUN(again, kFailure);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  // The refusal alone is not enough; the first text has to be there still. After --replace the
  // same command shows the second text, so the pair of checks tells a refused save from one that
  // was made and reported as an error.
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "first\n");

  const CommandResult replaced = home_.Run({"add", "--replace", "MYN", "Gen 1:1", "second"});
  EXPECT_RUN(replaced, kSuccess);
  EXPECT_EQ(replaced.out,
            "Replaced the note on Genesis 1:1 in MYN; the old text is kept (vellix log MYN "
            "'Genesis 1:1').\n");
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "second\n");
}

// One row of AddRefusals: a label for the report, the arguments after the program's name, and what
// the run must give. The error text is looked for inside the output, so a row holds just the part
// that matters.
struct RefusedAdd {
  const char* name;
  std::vector<std::string> args;
  // An unset value and an empty string are different cases: {} gives the run no input of its own,
  // for rows that carry the text as an argument, while "" is a standard input with nothing in it,
  // which add has to refuse.
  std::optional<std::string> input;
  int status;
  std::string err;
};

TEST_F(VellixNotesTest, AddRefusals) {
  // The length 3 in the zero-byte row is needed: a string built from the literal alone would end
  // at the zero and be the good note "a". The last row has 30000 bytes, one more than the 29999 a
  // note can hold.
  const RefusedAdd kRefusals[] = {
      {"unknown code",
       {"add", "XYZ", "Gen 1:1", "x"},
       {},
       kFailure,
       "no open note set has the code"},
      {"no passage", {"add", "MYN", "Gen 1:99", "x"}, {}, kNothingFound, "names no passage"},
      {"empty standard input", {"add", "MYN", "Gen 1:1"}, "", kFailure, "standard input is empty"},
      {"zero byte", {"add", "MYN", "Gen 1:1"}, std::string("a\0b", 3), kFailure, "zero byte"},
      // The library's own refusal, shown as its box: caption, text.
      {"too long",
       {"add", "MYN", "Gen 1:1"},
       std::string(30000, 'x'),
       kFailure,
       "Genesis 1:1: The note is too long"},
  };
  for (const RefusedAdd& refusal : kRefusals) {
    // The options are filled here instead of calling RunWithInput, which sets an input each time
    // and would turn the rows without one into rows with an empty one.
    RunOptions options;
    options.input = refusal.input;
    const CommandResult result = home_.Run(refusal.args, options);
    EXPECT_EQ(result.status, refusal.status) << refusal.name << ": " << result.err;
    EXPECT_NE(result.err.find(refusal.err), std::string::npos)
        << refusal.name << ": " << result.err;
  }
  // An export of no notes ends with kNothingFound, so this one status covers all the rows above:
  // had any of them saved its note, the export would succeed.
  EXPECT_EQ(home_.Run({"export"}).status, kNothingFound) << "no refused note was saved";
}

// A preview is the first line, at most 60 bytes of it, never cut inside a UTF-8 character; control
// bytes are shown escaped, in the preview and in the whole text.
TEST_F(VellixNotesTest, NotesShowsAPreviewOfTheFirstLineOnly) {
  std::string umlauts;
  // Each character takes two bytes, so the line has 80 bytes and is cut at 60, which is 30
  // characters, followed by "...". The text has no second line, so the dots here come from the
  // length alone.
  for (int i = 0; i < 40; ++i) umlauts += "\xc3\xbc";
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", umlauts}).status, kSuccess);
  // The escape byte begins a terminal command that clears the screen. It must appear as the four
  // characters \x1b, while the tab before it is printed as it is, both in the preview and with
  // --full.
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:2", "one\ttab\x1b[2J"}).status, kSuccess);
  const CommandResult listed = home_.Run({"notes", "Gen 1:1-2"});
  EXPECT_RUN(listed, kSuccess);
  EXPECT_EQ(listed.out, "MYN Genesis 1:1: " + umlauts.substr(0, 60) +
                            "...\nMYN Genesis 1:2: one\ttab\\x1b[2J\n");
  EXPECT_EQ(home_.Run({"notes", "--full", "Gen 1:2"}).out, "MYN Genesis 1:2\none\ttab\\x1b[2J\n\n");
}

TEST_F(VellixNotesTest, RmDeletesOneNote) {
  // Two notes that both cover Gen 1:3. Deleting the span must leave the verse note alone, and the
  // list for Gen 1:3 afterwards must not name the span any more.
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1-5", "span"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:3", "verse"}).status, kSuccess);
  const CommandResult deleted = home_.Run({"rm", "MYN", "Genesis 1:1-5"});
  EXPECT_RUN(deleted, kSuccess);
  EXPECT_EQ(deleted.out,
            "Deleted the note on Genesis 1:1-5 in MYN. It held:\nspan\nvellix restore MYN "
            "'Genesis 1:1-5' brings it back (vellix undo too).\n");
  EXPECT_EQ(home_.Run({"notes", "Gen 1:3"}).out, "MYN Genesis 1:3: verse\n")
      << "the span's range is gone";

  const CommandResult again = home_.Run({"rm", "MYN", "Gen 1:1-5"});
  EXPECT_RUN(again, kNothingFound);
  EXPECT_NE(again.err.find("there is no note on Genesis 1:1-5 in MYN"), std::string::npos);
  // The statuses differ by cause: an unknown code is a failure, while a reference that names no
  // passage, like a passage without a note, is kNothingFound.
  EXPECT_RUN(home_.Run({"rm", "XYZ", "Gen 1:3"}), kFailure);
  EXPECT_RUN(home_.Run({"rm", "MYN", "Gen 0:0"}), kNothingFound);
}

TEST_F(VellixNotesTest, EditRunsTheEditorOnTheNote) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "old text"}).status, kSuccess);
  const std::string seen = home_.File("seen");
  // The script first records the number of its arguments and the file as it was handed over, then
  // overwrites that file. The record is kept outside the edited file because vellix removes that
  // one with its temporary folder.
  const std::string editor = WriteEditor(home_, "editor.sh",
                                         "echo \"$#\" > '" + seen + "'\ncat \"$last\" >> '" + seen +
                                             "'\nprintf 'new text\\n' > \"$last\"\n");
  RunOptions options;
  // Split at blanks, no shell: the script gets the option, then the file.
  options.environment = {"EDITOR=" + editor + " \t --wait"};
  // EDITOR is split at the blank and the tab into a program and one option, and vellix adds the
  // file, so the script counts two arguments. The split also means the path of the script must
  // hold no blank, and with it the scratch folder's.
  const CommandResult edited = home_.Run({"edit", "MYN", "Gen 1:1"}, options);
  EXPECT_RUN(edited, kSuccess);
  EXPECT_EQ(edited.out,
            "Saved the note on Genesis 1:1 in MYN; the old text is kept (vellix log MYN "
            "'Genesis 1:1').\n");
  // The note, then the lines that name it, which are not saved.
  EXPECT_EQ(ReadFile(seen).rfind("2\nold text\n#| The note on Genesis 1:1 in MYN (MyNotes).\n", 0),
            0u)
      << ReadFile(seen);
  // The file holds "new text" and a line end, without the marked lines that named the note. The
  // saved text is "new text", and show prints it with one line end.
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "new text\n");
  // Folder() is the TMPDIR of the runs, so a temporary folder left behind would lie right here.
  // rfind with position 0 matches only at the start of a name, which makes it a test for the
  // prefix.
  for (const auto& entry : std::filesystem::directory_iterator(home_.Folder())) {
    EXPECT_NE(entry.path().filename().string().rfind("vellix-edit-", 0), 0u)
        << "the temporary folder is removed: " << entry.path();
  }

  // Without a note, edit makes one.
  const CommandResult made = home_.Run({"edit", "MYN", "Gen 2:1"}, options);
  // The same options are used again, so the script writes "new text" for a passage that had no
  // note. The message says Added and not Saved, and no old text is mentioned.
  EXPECT_RUN(made, kSuccess);
  EXPECT_EQ(made.out, "Added the note on Genesis 2:1 in MYN.\n");
}

TEST_F(VellixNotesTest, AddOnATerminalTakesTheTextFromTheEditor) {
  RunOptions options;
  // Without a text argument add reads standard input. When that is a terminal there is nothing
  // waiting to be read, and add opens the editor as edit does; with a pipe the same arguments
  // would read the pipe.
  options.inputOnTerminal = true;
  options.environment = {
      "EDITOR=" +
      WriteEditor(home_, "editor.sh", "printf 'written in the editor\\n' > \"$last\"\n")};
  const CommandResult added = home_.Run({"add", "MYN", "Jude 3"}, options);
  EXPECT_RUN(added, kSuccess);
  EXPECT_EQ(home_.Run({"show", "MYN", "Jude 3"}).out, "written in the editor\n");
}

TEST_F(VellixNotesTest, EditorThatFailsChangesNothing) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "old text"}).status, kSuccess);
  // This editor does change the file before it ends with status 4. The status decides, so the text
  // it wrote must not reach the note.
  const std::string failing =
      WriteEditor(home_, "failing.sh", "printf 'lost' > \"$last\"\nexit 4\n");
  const std::string emptying = WriteEditor(home_, "emptying.sh", ": > \"$last\"\n");
  const std::string keeping = WriteEditor(home_, "keeping.sh", "exit 0\n");
  // Four ways to end without a new text. Leaving the file as it was is the one that succeeds: it
  // is a normal way to close an editor, and the run says "no change" on standard error.
  const struct {
    std::string editor;
    int status;
    std::string err;
  } kEditors[] = {
      {failing, kFailure, "the editor ended with status 4"},
      {emptying, kFailure, "the editor left no text"},
      {keeping, kSuccess, "no change"},
      {home_.File("no-such-editor"), kFailure, "cannot start the editor"},
  };
  for (const auto& editor : kEditors) {
    RunOptions options;
    options.environment = {"EDITOR=" + editor.editor};
    const CommandResult result = home_.Run({"edit", "MYN", "Gen 1:1"}, options);
    EXPECT_EQ(result.status, editor.status) << editor.editor << ": " << result.err;
    EXPECT_NE(result.err.find(editor.err), std::string::npos) << result.err;
    // Checked inside the loop, after each editor. It also means that each row starts from the same
    // note, since the one before it changed nothing.
    EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "old text\n");
  }
}

TEST_F(VellixNotesTest, CreateListsTheSetAndKeepsTheUsersConfiguration) {
  // The user's own lines and settings around the two the library reads.
  const std::string before = ReadFile(home_.ConfigFile());
  // Puts lines of the user's own in front of the file: a comment, a section vellix does not need,
  // and Windows line ends, while the rest keeps plain ones. A rewrite that put the settings in
  // order or made the line ends alike would fail the comparison below.
  WriteFile(home_.ConfigFile(), "; my settings\r\n[Window]\r\nWidth=640\r\n" + before);
  const CommandResult created = home_.Run({"create", "sermons"});
  EXPECT_RUN(created, kSuccess);
  EXPECT_EQ(created.out, "Created the note set sermons with code SER.\n");
  // The only change allowed is in the list: the last line end is cut off and ",sermons" added, so
  // "NotesToView=MyNotes" becomes "NotesToView=MyNotes,sermons". All bytes before it, the \r ones
  // included, must be as they were.
  EXPECT_EQ(ReadFile(home_.ConfigFile()), "; my settings\r\n[Window]\r\nWidth=640\r\n" +
                                              before.substr(0, before.size() - 1) + ",sermons\n");
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  MyNotes\nSER  yours  sermons\n");
}

// The library's code for a new set is its name's first three characters: a blank, half a UTF-8
// character, or the code of a set there already. vellix gives such a set a sound code of its own.
TEST_F(VellixNotesTest, CreateAndRecodeGiveEachSetASoundCodeOfItsOwn) {
  // The rows build on each other, as the sets stay in the home. "Sermon Series" would start with
  // SER too, which Sermons has taken, so it gets SEM. "Jo Notes" skips its blank and gives JON,
  // the Greek name has no letter to offer and gets S01, and a code given in small letters is
  // stored as ST1.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } kCreated[] = {
      {{"create", "Sermons"}, "Created the note set Sermons with code SER.\n"},
      {{"create", "Sermon Series"}, "Created the note set Sermon Series with code SEM.\n"},
      {{"create", "Jo Notes"}, "Created the note set Jo Notes with code JON.\n"},
      {{"create", "\xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82"},
       "Created the note set \xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 with code S01.\n"},
      {{"create", "Study", "--code", "st1"}, "Created the note set Study with code ST1.\n"},
  };
  for (const auto& created : kCreated) {
    const CommandResult result = home_.Run(created.args);
    EXPECT_RUN(result, kSuccess);
    EXPECT_EQ(result.out, created.out);
  }
  EXPECT_EQ(home_.Run({"sets"}).out,
            "MYN  yours  MyNotes\nSER  yours  Sermons\nSEM  yours  Sermon Series\n"
            "JON  yours  Jo Notes\nS01  yours  \xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82\n"
            "ST1  yours  Study\n");

  // Saved under the old code so that the recode has something to carry over. Afterwards show must
  // find it under SRS, which proves that the code changed for the notes as well and not just in
  // the summary record.
  ASSERT_EQ(home_.Run({"add", "SEM", "Ps 23", "kept"}).status, kSuccess);
  const CommandResult recoded = home_.Run({"recode", "Sermon Series", "srs"});
  EXPECT_RUN(recoded, kSuccess);
  EXPECT_EQ(recoded.out, "The note set Sermon Series has the code SRS.\n");
  EXPECT_EQ(home_.Run({"summary", "Sermon Series"}).out, "^^~SRS~@@<0<>0>\n");
  EXPECT_EQ(home_.Run({"show", "SRS", "Ps 23"}).out, "kept\n");

  // kUsage stands for a code of the wrong form, which can be told from the arguments alone.
  // kFailure is for a code of the right form that another set has, and for a summary whose code
  // has more than four characters. An unknown set gives kNothingFound.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kRefused[] = {
      {{"create", "Other", "--code", "MYN"}, kFailure, "is the code of an open note set already"},
      {{"create", "Other", "--code", "AB"}, kUsage, "three letters or digits"},
      {{"create", "Other", "--code", "A B"}, kUsage, "three letters or digits"},
      {{"recode", "Sermons", "myn"}, kFailure, "the set \"MyNotes\" has the code MYN already"},
      {{"recode", "Sermons", "ABCDE"}, kUsage, "three letters or digits"},
      {{"recode", "Nothing", "ABC"}, kNothingFound, "no open note set is named \"Nothing\""},
      {{"summary", "Sermons", "--set", "^^~ABCDE~@@<0<>0>"}, kFailure, "longer than 4"},
  };
  for (const auto& refused : kRefused) {
    const CommandResult result = home_.Run(refused.args);
    EXPECT_EQ(result.status, refused.status) << refused.args.front() << ": " << result.err;
    EXPECT_NE(result.err.find(refused.err), std::string::npos) << result.err;
  }
  // The refused creates must leave no note file behind, and the sets command must have nothing to
  // complain of. A file left without an entry in the list would not show in sets, so it is looked
  // for by path.
  EXPECT_FALSE(std::filesystem::exists(home_.NotesFolder() + "/Other"));
  const CommandResult after = home_.Run({"sets"});
  EXPECT_EQ(after.err, "") << "no code refused above was given";
}

// A notes folder that is not there for one command (renamed, not mounted, mistyped) is an error
// that changes nothing, and the sets are all back once it is.
TEST_F(VellixNotesTest, AMissingNotesFolderChangesNothing) {
  ASSERT_EQ(home_.Run({"create", "Sermons"}).status, kSuccess);
  // Read before the folder goes away and compared after two commands have failed, so a command
  // that dropped the sets it could not find from the list would be caught.
  const std::string config = ReadFile(home_.ConfigFile());
  // Renaming stands in for a folder that is not mounted. All files stay intact under the other
  // name, so renaming it back must bring back the state before, with no repair by the user.
  std::filesystem::rename(home_.NotesFolder(), home_.NotesFolder() + ".away");
  const CommandResult away = home_.Run({"sets"});
  EXPECT_RUN(away, kFailure);
  EXPECT_NE(away.err.find("is not there or is no folder; nothing was changed"), std::string::npos)
      << away.err;
  // A command that would write is refused as well. If it made the folder anew, the rename further
  // down would collide with it.
  EXPECT_RUN(home_.Run({"create", "Other"}), kFailure);
  EXPECT_EQ(ReadFile(home_.ConfigFile()), config);

  std::filesystem::rename(home_.NotesFolder() + ".away", home_.NotesFolder());
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  MyNotes\nSER  yours  Sermons\n");
}

// A listed set whose file is gone is named at every command and stays listed, so it is found
// again when the file is back; open and close list and unlist a set without touching its file.
TEST_F(VellixNotesTest, AMissingSetStaysListedAndOpenAndCloseListIt) {
  ASSERT_EQ(home_.Run({"create", "Sermons"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "SER", "Ps 23", "shepherd"}).status, kSuccess);
  const std::string file = home_.NotesFolder() + "/Sermons";
  std::filesystem::rename(file, file + ".away");
  const CommandResult missing = home_.Run({"sets"});
  EXPECT_RUN(missing, kSuccess);
  // The set keeps its line with --- in place of the code, as the code is kept in the missing file.
  // The run still succeeds; the missing set is reported on standard error.
  EXPECT_EQ(missing.out, "MYN  yours  MyNotes\n---  missing  Sermons  (its file is not there)\n");
  EXPECT_NE(missing.err.find("the note set \"Sermons\" is missing"), std::string::npos)
      << missing.err;
  EXPECT_NE(ReadFile(home_.ConfigFile()).find("NotesToView=MyNotes,Sermons\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file)) << "no empty file is made in its place";

  // Puts the file back without telling vellix. The note is found at once because the list was not
  // changed while the file was away.
  std::filesystem::rename(file + ".away", file);
  EXPECT_EQ(home_.Run({"show", "SER", "Ps 23"}).out, "shepherd\n");

  const CommandResult closed = home_.Run({"close", "Sermons"});
  EXPECT_RUN(closed, kSuccess);
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  MyNotes\n");
  // close takes the set out of the list and leaves the file, so closing it a second time finds
  // nothing to close, and open can bring it back with its notes.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_RUN(home_.Run({"close", "Sermons"}), kNothingFound);
  const CommandResult opened = home_.Run({"open", "Sermons"});
  EXPECT_RUN(opened, kSuccess);
  EXPECT_EQ(opened.out, "Opened the note set Sermons.\n");
  EXPECT_EQ(home_.Run({"show", "SER", "Ps 23"}).out, "shepherd\n");
  EXPECT_RUN(home_.Run({"open", "Nothing"}), kNothingFound);
}

// A blank is part of a name for the library, so "MyNotes, Sermons" would lose Sermons: vellix
// lists the name of the file there.
TEST_F(VellixNotesTest, AListedNameWithBlanksAroundItIsTheSetOfThatName) {
  ASSERT_EQ(home_.Run({"create", "Sermons"}).status, kSuccess);
  const std::string config = ReadFile(home_.ConfigFile());
  const std::size_t list = config.find("MyNotes,Sermons");
  ASSERT_NE(list, std::string::npos);
  // Rewrites the end of the file with a blank before the name and another after it. Everything in
  // front of the list stays, so the last comparison can ask for the original text byte for byte.
  WriteFile(home_.ConfigFile(), config.substr(0, list) + "MyNotes, Sermons \n");
  const CommandResult sets = home_.Run({"sets"});
  EXPECT_RUN(sets, kSuccess);
  EXPECT_EQ(sets.out, "MYN  yours  MyNotes\nSER  yours  Sermons\n");
  EXPECT_NE(sets.err.find("it now lists \"Sermons\""), std::string::npos) << sets.err;
  // The command corrected the list in the file itself, not just for its own run. The result equals
  // what create had written, without either blank.
  EXPECT_EQ(ReadFile(home_.ConfigFile()), config);
}

// The host keeps its slot "not open" when the library cannot open a listed file, so the file is
// never closed as if it were open ("status != O error!").
TEST_F(VellixNotesTest, AListedFileThatIsNoNoteFileIsReportedAndSkipped) {
  // An empty file in the notes folder, listed by hand in the next lines because no command would
  // list it. The name is put behind MyNotes, so the good set comes first.
  WriteFile(home_.NotesFolder() + "/Broken", "");
  const std::string config = ReadFile(home_.ConfigFile());
  WriteFile(home_.ConfigFile(), config.substr(0, config.size() - 1) + ",Broken\n");
  // The status is a failure because one listed file cannot be opened, yet the note is saved, as
  // the show below proves by printing it. While such a file stays listed, a command does its work
  // and still reports the trouble in its status.
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "still works"}).status, kFailure);
  const CommandResult result = home_.Run({"show", "MYN", "Gen 1:1"});
  EXPECT_RUN(result, kFailure);
  EXPECT_EQ(result.out, "still works\n");
  EXPECT_NE(result.err.find(home_.NotesFolder() + "/Broken: DB Open error!"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("status != O"), std::string::npos) << result.err;
}

TEST_F(VellixNotesTest, CreateRefusals) {
  // Names that break the rules for any set, with a comma, a leading blank or no character, are
  // usage errors. A comma cannot be part of a name because NotesToView separates its names with
  // it. A name already listed is a failure, and so is one the library itself turns down.
  const struct {
    std::string name;
    int status;
    std::string err;
  } kRefusals[] = {
      {"MyNotes", kFailure, "\"MyNotes\" is listed in NotesToView already"},
      {"a,b", kUsage, "comma"},
      {" lead", kUsage, "blank"},
      {"", kUsage, "needs a name"},
      {"sub/dir", kFailure, "Error: "},  // the library's box
  };
  for (const auto& refusal : kRefusals) {
    const CommandResult result = home_.Run({"create", refusal.name});
    EXPECT_EQ(result.status, refusal.status) << refusal.name << ": " << result.err;
    EXPECT_NE(result.err.find(refusal.err), std::string::npos)
        << refusal.name << ": " << result.err;
  }
  EXPECT_EQ(home_.Run({"sets"}).out, "MYN  yours  MyNotes\n");
}

TEST_F(VellixNotesTest, SummarySetGivesTheSetANewCode) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "kept"}).status, kSuccess);
  EXPECT_RUN(home_.Run({"summary", "MyNotes", "--set", "^^~ABC~@@<0<>0>"}), kSuccess);
  EXPECT_EQ(home_.Run({"summary", "MyNotes"}).out, "^^~ABC~@@<0<>0>\n");
  EXPECT_EQ(home_.Run({"show", "ABC", "Gen 1:1"}).out, "kept\n");
  // The old code must stop working: had the summary added a code instead of replacing it, the note
  // would answer to both.
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:1"}), kFailure);

  // A summary in which no code can be read is accepted with a warning, not refused. The set stays
  // listed with --- for its code, so the user can still see it and give it a new summary by its
  // name.
  const CommandResult noCode = home_.Run({"summary", "MyNotes", "--set", "no code"});
  EXPECT_RUN(noCode, kSuccess);
  EXPECT_NE(noCode.err.find("warning"), std::string::npos);
  EXPECT_EQ(home_.Run({"sets"}).out,
            "---  yours  MyNotes  (no code: its summary record gives none)\n");
  // The set is not listed and has no file. Writing its summary must not make one, which the next
  // check looks for by path.
  EXPECT_RUN(home_.Run({"summary", "Missing", "--set", "^^~MIS~@@<0<>0>"}), kNothingFound);
  EXPECT_FALSE(std::filesystem::exists(home_.NotesFolder() + "/Missing"));
}

TEST_F(VellixNotesTest, ImportOfAnExportGivesTheSameNotes) {
  // Every byte value a note can hold, lines of every kind, and references of every shape.
  ASSERT_EQ(home_.RunWithInput({"add", "MYN", "Gen 1:1"}, EveryByteButZero() + "\n").status,
            kSuccess);
  // Exodus ends at 40:38, so this range covers two whole books, and the next one stops a verse
  // short of that. The two must keep their own references through the export and back.
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1-Exod 40:38", "the law\r\nwhole"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1-Exod 40:37", "the law less one verse"}).status,
            kSuccess);
  ASSERT_EQ(home_
                .Run({"add", "MYN", "Ps 119",
                      "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 \xf0\x9f\x93\x96"})
                .status,
            kSuccess);
  // An empty note, which add refuses to save but an import keeps.
  ASSERT_EQ(home_
                .RunWithInput({"import", "-"}, R"({"code":"MYN","ref":"Jude","text":""})"
                                               "\n")
                .status,
            kSuccess);
  ASSERT_EQ(home_.Run({"create", "Second"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "SEC", "Rev 22:21", "amen"}).status, kSuccess);
  const CommandResult exported = home_.Run({"export"});
  ASSERT_EQ(exported.status, kSuccess) << exported.err;
  // Bytes from 0x80 up must be written as escapes. The test holds whether char is signed or not:
  // as negative numbers they fail the first comparison, as large ones the second.
  for (const char c : exported.out) {
    ASSERT_TRUE((c >= 0x20 && c < 0x7f) || c == '\n') << "an export is printable ASCII";
  }

  VellixTestHome other;
  // Import does not make sets unless told to, so the other home needs one with the code SEC before
  // it can take the sixth note. Its MYN comes from the first run.
  ASSERT_EQ(other.Run({"create", "Second"}).status, kSuccess);
  const std::string file = other.File("notes.jsonl");
  WriteFile(file, exported.out);
  const CommandResult imported = other.Run({"import", file});
  EXPECT_RUN(imported, kSuccess);
  EXPECT_EQ(imported.out, "Imported 6 notes.\n");
  // Comparing the exports covers the references, the texts and the dates at once. Six notes are
  // counted: five in MYN, the empty one on Jude among them, and one in SEC.
  EXPECT_EQ(other.Run({"export"}).out, exported.out);
  EXPECT_EQ(other.Run({"show", "MYN", "Gen 1:1"}).out, EveryByteButZero() + "\n");

  // The array form, from standard input, in place of the notes there.
  const CommandResult again =
      other.RunWithInput({"import", "-"}, home_.Run({"export", "--json"}).out);
  EXPECT_RUN(again, kSuccess);
  // The notes are the same as those in place, so nothing is saved and the dates stay. The export
  // after it is still equal to the first, which a second save of each note could have changed.
  EXPECT_EQ(again.out, "Imported 0 notes; 6 were there already as they are.\n");
  EXPECT_EQ(other.Run({"export"}).out, exported.out);
}

// The dates of an export come back in a fresh home: made and last changed apart, a note whose
// history told only when it was changed, and they go on to a third home unchanged. An export of an
// earlier release, without dates, imports; its notes are made by the import.
TEST_F(VellixNotesTest, AnImportKeepsTheDatesOfItsExport) {
  // Three lines with different dates: made and changed apart, both the same, and made unknown. The
  // second note spans two chapters, so a later check can look for it in the middle of its range,
  // at Gen 2:1.
  const std::string dated =
      R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1","made":"2024-03-01T08:00:00Z",)"
      R"("changed":"2025-07-15T20:45:10Z","text":"made, then changed"})"
      "\n"
      R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:2-3:4","made":"2025-01-01T00:00:00Z",)"
      R"("changed":"2025-01-01T00:00:00Z","text":"never changed"})"
      "\n"
      R"({"code":"MYN","set":"MyNotes","ref":"Psalms 23","made":null,)"
      R"("changed":"2025-02-02T02:02:02Z","text":"made when not known"})"
      "\n";
  const CommandResult imported = home_.RunWithInput({"import", "-"}, dated);
  EXPECT_RUN(imported, kSuccess);
  EXPECT_EQ(imported.out, "Imported 3 notes.\n");
  // A note without a made time counts as made when it was changed.
  std::string expected = dated;
  // Replaces the 11 characters of "made":null by the same member with that note's changed time. It
  // is the one difference allowed between what went in and what comes out.
  expected.replace(expected.find(R"("made":null)"), 11, R"("made":"2025-02-02T02:02:02Z")");
  const CommandResult exported = home_.Run({"export"});
  EXPECT_RUN(exported, kSuccess);
  EXPECT_EQ(exported.out, expected);
  EXPECT_EQ(home_.Run({"notes", "--long", "Gen 1:1-3"}).out,
            "MYN Genesis 1:1 (made 2024-03-01 08:00 UTC, changed 2025-07-15 20:45 UTC): made, "
            "then changed\n"
            "MYN Genesis 1:2-3:4 (made 2025-01-01 00:00 UTC, changed 2025-01-01 00:00 UTC): "
            "never changed\n");
  EXPECT_NE(home_.Run({"notes", "Gen 2:1"}).out.find("never changed"), std::string::npos)
      << "a span's range entries are saved with it";
  // The history shows the imported change at its own date, 2025-07-15, and as a replacement, since
  // this note was made earlier than it was last changed.
  const CommandResult log = home_.Run({"log", "MYN", "Gen 1:1"});
  EXPECT_NE(log.out.find("2025-07-15 20:45 UTC  replaced  made, then changed"), std::string::npos)
      << log.out;

  VellixTestHome third;
  const std::string file = third.File("notes.jsonl");
  WriteFile(file, exported.out);
  // Passes the notes on from one import to the next home. The expected text is the same as for the
  // second home, so no date may drift or be lost on the way, however often notes are moved.
  EXPECT_RUN(third.Run({"import", file}), kSuccess);
  EXPECT_EQ(third.Run({"export"}).out, expected);
  EXPECT_EQ(third.Run({"export", "--json"}).out, home_.Run({"export", "--json"}).out);

  // An export without dates: the notes are made now, as a save makes them.
  VellixTestHome earlier;
  EXPECT_RUN(earlier.RunWithInput({"import", "-"},
                                  R"({"code":"MYN","set":"MyNotes","ref":"Jude","text":"undated"})"
                                  "\n"),
             kSuccess);
  // These notes were made at the moment of the import, which the test cannot know. Setting the
  // date makes the export comparable and at the same time shows that the note has an entry in the
  // history.
  earlier.DateEveryChange(kSeedTime);
  EXPECT_EQ(earlier.Run({"export"}).out, R"({"code":"MYN","set":"MyNotes","ref":"Jude",)" +
                                             kSeedDates +
                                             R"("text":"undated"})"
                                             "\n");
}

// A date an import cannot read, or a note made after it was changed, is named; nothing is
// imported.
TEST_F(VellixNotesTest, AnImportRefusesDatesItCannotKeep) {
  const std::string good = R"({"code":"MYN","ref":"Gen 1:1","text":"fine"})"
                           "\n";
  // Each pair is a piece of JSON and the message it must cause: words in place of a time, a number
  // in place of a string, a made time one day after the changed time, and a made time in the
  // future with no changed time to measure it by.
  for (const auto& [dates, problem] : std::vector<std::pair<std::string, std::string>>{
           {R"("made":"last year")", R"(line 2: the note's "made" is no UTC time)"},
           {R"("changed":1767225600)", R"(line 2: the note's "changed" is no UTC time)"},
           {R"("made":"2026-01-02T00:00:00Z","changed":"2026-01-01T00:00:00Z")",
            "line 2: the note was made (2026-01-02T00:00:00Z) after it was changed "
            "(2026-01-01T00:00:00Z)"},
           {R"("made":"9999-01-01T00:00:00Z")",
            "line 2: the note was made (9999-01-01T00:00:00Z) after now, and the export does not "
            "say when it was changed"},
       }) {
    SCOPED_TRACE(dates);
    // The dates are placed inside the second object, behind its text member, so the line stays
    // well-formed JSON and the fault lies in the dates alone.
    const CommandResult result = home_.RunWithInput(
        {"import", "-"}, good + R"({"code":"MYN","ref":"Gen 1:2","text":"x",)" + dates + "}\n");
    EXPECT_RUN(result, kFailure);
    EXPECT_NE(result.err.find(problem), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing was imported"), std::string::npos) << result.err;
  }
  EXPECT_RUN(home_.Run({"export"}), kNothingFound);
}

TEST_F(VellixNotesTest, ExportNamesTheNotesItCannotRead) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "unreachable"}).status, kSuccess);
  // A code of four characters reaches no note through a request.
  ASSERT_EQ(home_.Run({"summary", "MyNotes", "--set", "^^~ABCD~@@<0<>0>"}).status, kSuccess);
  // The note is still in the file, but it cannot be read under a code of four characters. The
  // export must end as a failure and name the note by code and reference; an empty export that
  // succeeds would look like an empty set.
  const CommandResult exported = home_.Run({"export"});
  EXPECT_RUN(exported, kFailure);
  EXPECT_EQ(exported.out, "");
  EXPECT_NE(exported.err.find("the note \"ABCD:Genesis 1:1\" cannot be read"), std::string::npos)
      << exported.err;
}

TEST_F(VellixNotesTest, ImportOfAFaultyFileImportsNothing) {
  const struct {
    const char* name;
    std::string text;
    std::string err;
  } kFaults[] = {
      {"not json", "{\"code\":", "the text ends where a value was expected"},
      {"missing member", "{\"code\":\"MYN\",\"ref\":\"Gen 1:1\"}", "no string \"text\""},
      {"unknown code", "{\"code\":\"XYZ\",\"ref\":\"Gen 1:1\",\"text\":\"x\"}",
       "no open note set has the code \"XYZ\""},
      {"short code", "{\"code\":\"MY\",\"ref\":\"Gen 1:1\",\"text\":\"x\"}",
       "does not have 3 characters"},
      {"no passage", "{\"code\":\"MYN\",\"ref\":\"Summary\",\"text\":\"x\"}", "names no passage"},
      {"zero byte", "{\"code\":\"MYN\",\"ref\":\"Gen 1:1\",\"text\":\"\\u0000\"}", "\\u0000"},
  };
  for (const auto& fault : kFaults) {
    // Stands in front of each fault and is correct by itself. After all the rows its passage must
    // still have no note, which one check after the loop can tell.
    const std::string good = "{\"code\":\"MYN\",\"ref\":\"Gen 1:2\",\"text\":\"good\"}\n";
    const CommandResult result = home_.RunWithInput({"import", "-"}, good + fault.text + "\n");
    EXPECT_EQ(result.status, kFailure) << fault.name << ": " << result.err;
    EXPECT_NE(result.err.find(fault.err), std::string::npos) << fault.name << ": " << result.err;
    EXPECT_NE(result.err.find("nothing was imported"), std::string::npos) << result.err;
  }
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:2"}), kNothingFound);
  const CommandResult missing = home_.Run({"import", home_.File("missing.jsonl")});
  EXPECT_RUN(missing, kFailure);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

// A text the library refuses (too long, a zero byte) is not lost: it is kept in a file whose path
// the message names.
TEST_F(VellixNotesTest, ATextThatIsNotSavedIsKeptInAFile) {
  const std::string tooLong(30000, 'x');
  const CommandResult refused = home_.RunWithInput({"add", "MYN", "Gen 1:1"}, tooLong);
  EXPECT_RUN(refused, kFailure);
  // The path is taken from the error text, since that message is the only way a user learns where
  // the text went. The ASSERT after it stops the test when none is found, as there would be no
  // file to read.
  const std::string kept = KeptPath(refused.err);
  ASSERT_FALSE(kept.empty()) << refused.err;
  // Written as a truth test so that a mismatch reports the path and not two texts of 30000
  // characters.
  EXPECT_TRUE(ReadFile(kept) == tooLong) << kept;
  struct stat status {};
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0077, 0u) << "the kept text is the user's alone";

  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:2", "old"}).status, kSuccess);
  RunOptions options;
  // The shell's printf turns \000 into a zero byte, so the edited file holds six bytes: the word
  // typed and the zero. The kept copy must have all six, so the expected string is built with its
  // length.
  options.environment = {"EDITOR=" +
                         WriteEditor(home_, "zero.sh", "printf 'typed\\000' > \"$last\"\n")};
  const CommandResult edited = home_.Run({"edit", "MYN", "Gen 1:2"}, options);
  EXPECT_RUN(edited, kFailure);
  EXPECT_EQ(ReadFile(KeptPath(edited.err)), std::string("typed\0", 6)) << edited.err;
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:2"}).out, "old\n");
}

// Another command changes (or deletes) the note while it is in the editor: edit overwrites
// nothing, says so, and keeps the edited text in a file.
TEST_F(VellixNotesTest, EditOverwritesNoChangeMadeMeanwhile) {
  const struct {
    const char* name;
    std::vector<std::string> meanwhile;
    std::string left;  // what show prints afterwards
  } kChanges[] = {
      {"replaced", {"add", "--replace", "MYN", "Gen 1:1", "theirs"}, "theirs\n"},
      {"deleted", {"rm", "MYN", "Gen 1:1"}, ""},
  };
  for (const auto& change : kChanges) {
    // With --replace this works whether or not a note is there: it adds one in the first round and
    // replaces "theirs" in the second. Both rounds therefore begin with the text "old".
    ASSERT_EQ(home_.Run({"add", "--replace", "MYN", "Gen 1:1", "old"}).status, kSuccess);
    // The editor script runs vellix itself, which puts the other change exactly between the moment
    // edit hands the note over and the moment it reads it back. The program and each argument are
    // put in single quotes for the shell, so an argument in the table must hold none.
    std::string command = "'" + std::string(VELLIX_BINARY) + "'";
    for (const std::string& arg : change.meanwhile) command += " '" + arg + "'";
    RunOptions options;
    options.environment = {"EDITOR=" + WriteEditor(home_, "meanwhile.sh",
                                                   command + " >/dev/null\nprintf 'mine\\n' > "
                                                             "\"$last\"\n")};
    const CommandResult edited = home_.Run({"edit", "MYN", "Gen 1:1"}, options);
    EXPECT_RUN(edited, kFailure);
    EXPECT_NE(edited.err.find("vellix edit: another command changed the note on Genesis 1:1 in "
                              "MYN meanwhile; it was left as it is, nothing was saved"),
              std::string::npos)
        << change.name << ": " << edited.err;
    // The script wrote "mine" with a line end; the kept file has it without, as the text would
    // have been saved. In the deleted case the note must not come back either: show prints
    // nothing.
    EXPECT_EQ(ReadFile(KeptPath(edited.err)), "mine") << change.name << ": " << edited.err;
    EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, change.left) << change.name;
  }
}

// VISUAL comes before EDITOR.
TEST_F(VellixNotesTest, EditUsesVisualBeforeEditor) {
  RunOptions options;
  // EDITOR names a program that does not exist. Choosing it would make the run fail, so success
  // and the text from the other script together show which variable was used.
  options.environment = {
      "VISUAL=" + WriteEditor(home_, "visual.sh", "printf 'from visual\\n' > \"$last\"\n"),
      "EDITOR=" + home_.File("no-such-editor")};
  EXPECT_RUN(home_.Run({"edit", "MYN", "Gen 1:1"}, options), kSuccess);
  EXPECT_EQ(home_.Run({"show", "MYN", "Gen 1:1"}).out, "from visual\n");
}

TEST_F(VellixNotesTest, ImportChecksEveryNoteBeforeTheFirstSave) {
  const std::string good = R"({"code":"MYN","ref":"Gen 1:1","text":"good"})"
                           "\n";
  const CommandResult tooLong =
      home_.RunWithInput({"import", "-"}, good + R"({"code":"MYN","ref":"Gen 1:2","text":")" +
                                              std::string(30000, 'x') + "\"}\n");
  EXPECT_RUN(tooLong, kFailure);
  EXPECT_NE(tooLong.err.find("line 2: the text has 30000 bytes; a note holds at most 29999"),
            std::string::npos)
      << tooLong.err;
  EXPECT_EQ(tooLong.out, "");
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:1"}), kNothingFound);

  // Every problem is named, not only the first.
  const CommandResult several = home_.RunWithInput(
      {"import", "-"}, good + R"({"code":"ABC","ref":"Gen 1:2","text":"x"})"
                              "\n"
                              R"({"code":"XYZ","set":"Study","ref":"Gen 1:3","text":"x"})"
                              "\n"
                              R"({"code":"MYN","ref":"Rom 8:28ff","text":"x"})"
                              "\n");
  EXPECT_RUN(several, kFailure);
  for (const std::string part : {"line 4: \"Rom 8:28ff\" names no passage",
                                 "the codes \"ABC\" (set \"ABC\"), \"XYZ\" (set "
                                 "\"Study\"); --create-sets makes them",
                                 "nothing was imported"}) {
    EXPECT_NE(several.err.find(part), std::string::npos) << part << "\n" << several.err;
  }
  EXPECT_RUN(home_.Run({"show", "MYN", "Gen 1:1"}), kNothingFound);
}

// An export carries each set's name, so import --create-sets makes the sets another machine lacks,
// with their codes; --dry-run says what an import would do and changes nothing.
TEST_F(VellixNotesTest, ImportDryRunAndCreateSetsMoveNotesToAnotherHome) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "same"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:2", "newer"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"create", "Sermons", "--code", "SRM"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "SRM", "Ps 23", "shepherd"}).status, kSuccess);
  home_.DateEveryChange(kSeedTime);
  const std::string exported = home_.Run({"export"}).out;
  EXPECT_NE(exported.find(R"({"code":"SRM","set":"Sermons","ref":"Psalms 23")"), std::string::npos)
      << exported;

  VellixTestHome other;
  // The two homes differ in three ways, one for each thing an import can do: Gen 1:1 has the same
  // text and is left, Gen 1:2 has another and is replaced, and Ps 23 belongs to a set this home
  // lacks and is added.
  ASSERT_EQ(other.Run({"add", "MYN", "Gen 1:1", "same"}).status, kSuccess);
  ASSERT_EQ(other.Run({"add", "MYN", "Gen 1:2", "older"}).status, kSuccess);
  other.DateEveryChange(kSeedTime - 86400);  // a day before the notes of the export
  const std::string file = other.File("notes.jsonl");
  WriteFile(file, exported);
  const CommandResult missing = other.Run({"import", file});
  EXPECT_RUN(missing, kFailure);
  EXPECT_NE(missing.err.find("no open note set has the code \"SRM\" (set \"Sermons\")"),
            std::string::npos)
      << missing.err;

  // Run before the real import on the same file, so its plan can be held against what the import
  // then reports. The two checks after it show that neither the set was made nor the note
  // replaced.
  const CommandResult dry = other.Run({"import", "--dry-run", "--create-sets", file});
  EXPECT_RUN(dry, kSuccess);
  EXPECT_EQ(dry.out,
            "create the note set Sermons with code SRM\n"
            "leave MYN Genesis 1:1\nreplace MYN Genesis 1:2\nadd SRM Psalms 23\n"
            "Would add 1, replace 1 and leave 1 as they are; nothing was changed.\n");
  EXPECT_EQ(other.Run({"sets"}).out, "MYN  yours  MyNotes\n");
  EXPECT_EQ(other.Run({"show", "MYN", "Gen 1:2"}).out, "older\n");

  const CommandResult imported = other.Run({"import", "--create-sets", file});
  EXPECT_RUN(imported, kSuccess);
  EXPECT_EQ(imported.out,
            "Created the note set Sermons with code SRM.\n"
            "Imported 2 notes, 1 of them in place of a note that was there; 1 was there already "
            "as it is.\n");
  // The note left keeps its own dates; the one replaced its own made time and the export's
  // changed time; the one added the export's dates.
  const std::string dayBefore = "2025-12-31T00:00:00Z";
  EXPECT_EQ(other.Run({"export"}).out,
            R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1","made":")" + dayBefore +
                R"(","changed":")" + dayBefore +
                R"(","text":"same"})"
                "\n"
                R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:2","made":")" +
                dayBefore +
                R"(","changed":"2026-01-01T00:00:00Z","text":"newer"})"
                "\n"
                R"({"code":"SRM","set":"Sermons","ref":"Psalms 23",)" +
                kSeedDates +
                R"("text":"shepherd"})"
                "\n");

  // One set alone, and the readable form.
  EXPECT_EQ(other.Run({"export", "--code", "srm"}).out,
            R"({"code":"SRM","set":"Sermons","ref":"Psalms 23",)" + kSeedDates +
                R"("text":"shepherd"})"
                "\n");
  EXPECT_EQ(other.Run({"export", "--markdown"}).out,
            "# Notes\n\n## Genesis\n\n### Genesis 1\n\n**Genesis 1:1** (MYN, MyNotes)\n\n"
            "*Made 2025-12-31 00:00 UTC, changed 2025-12-31 00:00 UTC*\n\nsame\n"
            "\n**Genesis 1:2** (MYN, MyNotes)\n\n"
            "*Made 2025-12-31 00:00 UTC, changed 2026-01-01 00:00 UTC*\n\nnewer\n"
            "\n## Psalms\n\n### Psalms 23\n\n**Psalms 23** (SRM, Sermons)\n\n"
            "*Made 2026-01-01 00:00 UTC, changed 2026-01-01 00:00 UTC*\n\nshepherd\n");
}

// The references of an export's lines, one a line.
std::string ExportedRefs(const std::string& exported) {
  // Looks for the "ref" mark again and again and copies up to the next quote. The mark is 7
  // characters long, so at moves to the first letter of the reference, and the next search goes on
  // from there. It relies on references that hold no quote. An export without notes gives an empty
  // string.
  std::string refs;
  const std::string mark = "\"ref\":\"";
  for (std::size_t at = exported.find(mark); at != std::string::npos;
       at = exported.find(mark, at)) {
    at += mark.size();
    refs += exported.substr(at, exported.find('"', at) - at) + '\n';
  }
  return refs;
}

// export --passage: the notes inside the passage or overlapping it, whole-chapter and whole-book
// notes among them, in Bible order (by first verse, then last).
TEST_F(VellixNotesTest, ExportOfAPassageHasTheNotesThatOverlapIt) {
  for (const char* ref : {"Gen 1:1", "Gen 1:1-5", "Gen 2:1", "Gen 2", "Genesis", "Exod 1:1"}) {
    ASSERT_EQ(home_.Run({"add", "MYN", ref, "on it"}).status, kSuccess) << ref;
  }
  // Gen 1:3 finds the span and the whole-book note but not Gen 1:1, which only lies near it. "Gen
  // 50-Exod 1" crosses a border: the note on Genesis overlaps its start and Exod 1:1 lies in its
  // end, while the notes on chapters 1 and 2 are outside. A list of passages is a usage error,
  // since the option takes one.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string refs;  // the references exported, one a line
    std::string err;
  } kCases[] = {
      {{"--passage", "Gen 1:3"}, kSuccess, "Genesis\nGenesis 1:1-5\n", ""},
      {{"--passage", "gen 2", "--code", "myn"}, kSuccess, "Genesis\nGenesis 2\nGenesis 2:1\n", ""},
      {{"--passage", "Gen 50-Exod 1"},
       kSuccess,
       "Genesis\nExodus 1:1\n",
       "vellix export: \"Gen 50-Exod 1\" is read as Genesis 50:1 - Exodus 1:22\n"},
      {{"--passage", "Rom 8"}, kNothingFound, "", "vellix export: no notes in Romans 8\n"},
      {{"--passage", "Gen 1:3; 2:1"},
       kUsage,
       "",
       "vellix export: \"Gen 1:3; 2:1\" is read as Genesis 1:3; Genesis 2:1\n"
       "vellix export: \"Gen 1:3; 2:1\" is a list; give one\n"},
      {{"--passage", "Gen 99"},
       kNothingFound,
       "",
       "vellix export: \"Gen 99\" names no passage: Genesis has 50 chapters\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args{"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult exported = home_.Run(args);
    EXPECT_EQ(exported.status, c.status) << c.args[1] << ": " << exported.err;
    EXPECT_EQ(ExportedRefs(exported.out), c.refs) << c.args[1];
    // The whole error text is compared, so a passage typed in its plain form must cause no
    // message, and one that was read in another way must be reported, even when the export
    // succeeds.
    EXPECT_EQ(exported.err, c.err) << c.args[1];
  }
}

// Copying a note file copies its notes and its code. Requests reach the set listed first; export
// and search never show the other's notes under the first one's passages, and say why.
TEST_F(VellixNotesTest, TwoSetsWithOneCodeAreNeverMixedUp) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:1", "original"}).status, kSuccess);
  // The copy is taken while both would say "original". The replacement further down reaches
  // MyNotes alone, and from then on the two files differ under the same code, so a mix-up becomes
  // visible.
  std::filesystem::copy_file(home_.NotesFolder() + "/MyNotes", home_.NotesFolder() + "/Copy");
  const CommandResult opened = home_.Run({"open", "Copy"});
  EXPECT_RUN(opened, kSuccess);
  EXPECT_NE(opened.err.find("a set listed before it has the same code; vellix recode Copy"),
            std::string::npos)
      << opened.err;
  ASSERT_EQ(home_.Run({"add", "--replace", "MYN", "Gen 1:1", "changed"}).status, kSuccess);
  home_.DateEveryChange(kSeedTime);

  // The failure does not keep back what can be read: the note of the set listed first is still
  // written. The status and the message tell that the notes of Copy are missing from the output.
  const CommandResult exported = home_.Run({"export"});
  EXPECT_RUN(exported, kFailure);
  EXPECT_EQ(exported.out, R"({"code":"MYN","set":"MyNotes","ref":"Genesis 1:1",)" + kSeedDates +
                              R"("text":"changed"})"
                              "\n");
  EXPECT_NE(exported.err.find("the sets \"MyNotes\" and \"Copy\" share the code MYN"),
            std::string::npos)
      << exported.err;
  const CommandResult searched = home_.Run({"search", "--substring", "original"});
  EXPECT_RUN(searched, kNothingFound);
  EXPECT_EQ(searched.out, "") << "never the line of the other set's note";
  const CommandResult inPassage =
      home_.Run({"search", "--substring", "--passage", "Gen 1", "original"});
  EXPECT_RUN(inPassage, kNothingFound);
  EXPECT_EQ(inPassage.out, "") << "never the line of the other set's note";
  EXPECT_EQ(home_.Run({"search", "--substring", "--passage", "Gen 1", "changed"}).out,
            "MYN Genesis 1:1: changed\n");

  // A code of its own ends the conflict. The text that no search could show is found under CPY,
  // and the same export that failed before now succeeds.
  ASSERT_EQ(home_.Run({"recode", "Copy", "CPY"}).status, kSuccess);
  EXPECT_EQ(home_.Run({"search", "--substring", "original"}).out, "CPY Genesis 1:1: original\n");
  EXPECT_RUN(home_.Run({"export"}), kSuccess);
}

// search --passage: the notes inside or overlapping the passage that hold every word, in Bible
// order (by first verse, then last), shown as a search of every note shows them.
TEST_F(VellixNotesTest, SearchWithinAPassage) {
  for (const auto& [ref, text] :
       std::vector<std::pair<const char*, const char*>>{{"Gen 1:3", "Let there be light"},
                                                        {"Gen 1:1-5", "Light and Darkness"},
                                                        {"Genesis", "light in the whole book"},
                                                        {"Gen 2:1", "no match here"},
                                                        {"Ps 119:105", "a light unto my path"}}) {
    ASSERT_EQ(home_.Run({"add", "MYN", ref, text}).status, kSuccess) << ref;
  }
  // The rows with several words need all of them in one note: in Gen 2 one note holds "match" and
  // the whole-book one holds "light", so the pair finds nothing. With --case, "Light" leaves just
  // the span. A passage that does not exist gives the same status as one without a hit.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } kCases[] = {
      {{"--passage", "Gen 1:3", "light"},
       kSuccess,
       "MYN Genesis 1:1-5: Light and Darkness\nMYN Genesis: light in the whole book\n"
       "MYN Genesis 1:3: Let there be light\n"},
      {{"--passage", "Gen 1:3", "light", "darkness"},
       kSuccess,
       "MYN Genesis 1:1-5: Light and Darkness\n"},
      {{"--passage", "Gen 1:3", "--case", "Light"},
       kSuccess,
       "MYN Genesis 1:1-5: Light and Darkness\n"},
      {{"--passage", "Ps 119", "--code", "myn", "light"},
       kSuccess,
       "MYN Psalms 119:105: a light unto my path\n"},
      {{"--passage", "Gen 2", "match", "light"}, kNothingFound, ""},
      {{"--passage", "Rom 8", "light"}, kNothingFound, ""},
      {{"--passage", "Gen 99", "light"}, kNothingFound, ""},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args{"search", "--substring"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult found = home_.Run(args);
    EXPECT_EQ(found.status, c.status) << c.args[1] << ": " << found.err;
    EXPECT_EQ(found.out, c.out) << c.args[1];
  }
  // With the word "there" one note is left, and the color codes stand around the matched word
  // alone, as they do in a search without a passage.
  EXPECT_EQ(
      home_.Run({"--color=always", "search", "--substring", "--passage", "Gen 1:3", "there"}).out,
      "MYN Genesis 1:3: Let \x1b[1;31mthere\x1b[0m be light\n");
  EXPECT_EQ(home_.Run({"search", "--substring", "--json", "--passage", "Ps 119:105", "unto"}).out,
            R"({"search":"unto","hits":[{"code":"MYN","ref":"Psalms 119:105","position":8,)"
            R"("line":"a light unto my path"}],"stopped":false})"
            "\n");
}

// 600 whole notes of 29,999 bytes are more than one block of the library holds (16 MiB): the
// search pages through them and prints every hit, in Bible order, where one answer cut at the
// block's end used to leave about 40 out without a word.
TEST_F(VellixNotesTest, SearchPrintsEveryHitOfMoreNotesThanOneBlockHolds) {
  // 5 and 29994 bytes make 29999, the most a note holds, and 600 such notes come to 17,999,400
  // bytes against the 16,777,216 of 16 MiB. The word is at the start, so the visible part of each
  // hit begins with it.
  const std::string text = "grace" + std::string(29994, '.');
  std::string lines;
  std::string expected;
  int notes = 0;
  // 50 chapters with 12 verses each. The notes are written in Bible order, so the expected text
  // can be built in the same loop; it is kept without the long tails and without line ends.
  for (int chapter = 1; chapter <= 50; ++chapter) {
    for (int verse = 1; verse <= 12; ++verse, ++notes) {
      const std::string ref = std::to_string(chapter) + ":" + std::to_string(verse);
      lines += R"({"code":"MYN","ref":"Gen )" + ref + R"(","text":")" + text + "\"}\n";
      expected += "MYN Genesis " + ref + ": grace";
    }
  }
  ASSERT_EQ(notes, 600);
  ASSERT_EQ(home_.RunWithInput({"import", "-"}, lines).status, kSuccess);
  const CommandResult found = home_.Run({"search", "--substring", "grace"});
  EXPECT_RUN(found, kSuccess);
  std::string shown;
  std::size_t count = 0;
  // Cuts the output into lines without copying more than one at a time. Each line is shortened to
  // its reference and ": grace", 7 characters, to match the expected form. A last line without a
  // line end sets at to the size and so ends the loop.
  for (std::size_t at = 0; at < found.out.size(); ++count) {
    const std::size_t end = found.out.find('\n', at);
    const std::string line = found.out.substr(at, end - at);
    shown += line.substr(0, line.find(": grace") + 7);
    at = end == std::string::npos ? found.out.size() : end + 1;
  }
  // The number is checked apart from the text: a wrong count tells that hits are missing or
  // doubled, while a right count with a wrong text points to the order.
  EXPECT_EQ(count, 600u);
  EXPECT_EQ(shown, expected);
}

TEST_F(VellixNotesTest, SearchWithSeveralWordsAndColor) {
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:3", "Let there be light"}).status, kSuccess);
  ASSERT_EQ(home_.Run({"add", "MYN", "Gen 1:4", "the light from the darkness"}).status, kSuccess);
  EXPECT_EQ(home_.Run({"search", "--substring", "light", "darkness"}).out,
            "MYN Genesis 1:4: the light from the darkness\n");
  const CommandResult none = home_.Run({"search", "--substring", "light", "water"});
  EXPECT_RUN(none, kNothingFound);
  EXPECT_NE(none.err.find("no note holds all of \"light water\""), std::string::npos) << none.err;

  // The option is tried in both places and forms: before the command with an equals sign, and
  // after it as two words. Output goes to a pipe here, so color has to be asked for with always.
  EXPECT_EQ(home_.Run({"--color=always", "search", "there"}).out,
            "MYN Genesis 1:3: Let \x1b[1;31mthere\x1b[0m be light\n");
  EXPECT_EQ(home_.Run({"search", "--substring", "--color", "never", "there"}).out,
            "MYN Genesis 1:3: Let there be light\n");
  EXPECT_RUN(home_.Run({"--color=sometimes", "search", "there"}), kUsage);
}

// Splits at line feeds without keeping them. An empty line in the middle is kept as an empty
// string, but a line end at the very end adds none: "a\n\nb\n" gives a, an empty line and b.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // find gives npos for a last line without a line end; min turns that into the size of the
    // text. Without it, end + 1 would wrap round to 0 and the loop would start again.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The words of an example line of a help text, "  vellix add MYN 'Gen 1:1-5' 'In the beginning'"
// and its comment after two blanks; nullopt for a line that is no plain vellix command (a pipe, a
// redirection, an environment setting).
std::optional<std::vector<std::string>> ExampleWords(const std::string& line) {
  const std::string lead = "  vellix ";
  if (line.rfind(lead, 0) != 0) return std::nullopt;
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the word's length so that '' counts as an empty argument, as it does
  // in a shell. quoted makes blanks, | and > part of the word.
  bool quoted = false, inWord = false;
  for (std::size_t at = lead.size(); at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\'') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      // One blank parts two words and two begin the comment. The word before has been stored by
      // then and inWord is false, so the line after the loop does not add it a second time.
      if (at + 1 < line.size() && line[at + 1] == ' ') break;  // the comment column
    } else if ((c == '|' || c == '>') && !quoted) {
      return std::nullopt;
    } else {
      word += c;
      inWord = true;
    }
  }
  // Stores the last word of a line that ends without a comment, where no blank came to close it.
  if (inWord) words.push_back(word);
  return words;
}

// Every example of every help text runs as shown, each help text's in a fresh home with two notes
// and an export of them (the file an example names is that export): none is a usage error or a
// failure. Standard input is a terminal, as it is for a user typing them.
TEST(VellixHelpTest, TheExamplesRunAsShown) {
  // The empty name stands for the general help, which has examples of its own. The others are read
  // from that help's list, so a new subcommand is tested without a change here.
  std::vector<std::string> commands = {""};
  bool listed = false;
  for (const std::string& line : SplitLines(RunVellix({"--help"}).out)) {
    // Switches on at the heading and off at the next empty line; other lines leave it as it is. A
    // command's line has exactly two blanks in front, so lines set in deeper, such as the rest of
    // a long description, are passed over.
    if (line == "Subcommands:" || line.empty()) listed = line == "Subcommands:";
    if (listed && line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ') {
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  std::size_t examples = 0;
  for (const std::string& command : commands) {
    const VellixTestHome home;
    ASSERT_EQ(home.Run({"add", "MYN", "Gen 1:1", "In the beginning God"}).status, kSuccess);
    ASSERT_EQ(home.Run({"add", "MYN", "Ps 23", "Word"}).status, kSuccess);
    // Made from the two notes just saved, so an example that imports it works on a good file. The
    // name in the examples is relative, which is why the loop below replaces it with the path in
    // this home.
    WriteFile(home.File("notes.jsonl"), home.Run({"export"}).out);
    RunOptions options;
    options.inputOnTerminal = true;
    options.environment = {"EDITOR=" +
                           WriteEditor(home, "editor.sh", "printf 'x\\n' > \"$last\"\n")};
    const CommandResult help =
        command.empty() ? home.Run({"--help"}) : home.Run({command, "--help"});
    for (const std::string& line : SplitLines(help.out)) {
      std::optional<std::vector<std::string>> words = ExampleWords(line);
      if (!words) continue;
      ++examples;
      for (std::string& word : *words) {
        if (word == "notes.jsonl") word = home.File(word);
      }
      // The examples of one help text share a home and run in the order shown, so a later one sees
      // what the earlier ones did. That is why kNothingFound is accepted as well: an example may
      // name a passage that has no note here.
      const CommandResult result = home.Run(*words, options);
      EXPECT_TRUE(result.status == kSuccess || result.status == kNothingFound)
          << line << "\nstatus " << result.status << ": " << result.err;
    }
  }
  // Without this the test would pass with nothing run if the form of the help changed and no line
  // were recognized as an example.
  EXPECT_NE(examples, 0u) << "the examples are found in the help texts";
}

// Notes for a search that passes over many notes without a match: one hit first (Gen 1:1, the
// smallest key), then 441 notes that do not match, then a last hit.
void SeedLongSearch(const VellixTestHome& home) {
  // Imported in one run, since a command for each of the 443 notes would start the program as
  // often. The notes between the two hits are 49 chapters with 9 verses each.
  std::string lines = R"({"code":"MYN","ref":"Gen 1:1","text":"needle first"})"
                      "\n";
  // More notes between the needles than the library reads in one step of a search (a few hundred),
  // so the search asks Should_I_Quit between them.
  for (int chapter = 2; chapter <= 50; ++chapter) {
    for (int verse = 1; verse <= 9; ++verse) {
      lines += R"({"code":"MYN","ref":"Gen )" + std::to_string(chapter) + ':' +
               std::to_string(verse) +
               R"(","text":"hay"})"
               "\n";
    }
  }
  lines += R"({"code":"MYN","ref":"Rev 22:21","text":"needle last"})"
           "\n";
  const CommandResult imported = home.RunWithInput({"import", "-"}, lines);
  ASSERT_EQ(imported.status, kSuccess) << imported.err;
}

TEST_F(VellixNotesTest, CtrlCStopsASearchAndKeepsWhatWasFound) {
  SeedLongSearch(home_);
  // A search left alone finds both notes. Without this check, a result with the first hit only
  // could also come from a search that misses the last one.
  ASSERT_EQ(home_.Run({"search", "--substring", "needle"}).out,
            "MYN Genesis 1:1: needle first\nMYN Revelation 22:21: needle last\n");

  // The search waits at its first poll of Should_I_Quit until SIGINT arrives from outside.
  RunOptions options;
  // The pause makes the moment certain: the signal is sent when the error text of the next line
  // appears, after the first hit and before the last. Sent after a fixed time, it could arrive
  // before the search or after its end.
  options.environment = {"VELLIX_TEST_PAUSE_AT_POLL=1"};
  options.interruptWhenErrorShows = "paused in the search for a test";
  const CommandResult stopped = home_.Run({"search", "--substring", "needle"}, options);
  EXPECT_RUN(stopped, kInterrupted);
  EXPECT_EQ(stopped.out, "MYN Genesis 1:1: needle first\n");
  EXPECT_NE(stopped.err.find("vellix search: stopped by Ctrl-C after 1 note found"),
            std::string::npos)
      << stopped.err;

  // The JSON form has to stay complete when the search is stopped: the array and the object are
  // closed, and "stopped":true tells a reader that there may be more hits.
  const CommandResult json = home_.Run({"search", "--substring", "--json", "needle"}, options);
  EXPECT_RUN(json, kInterrupted);
  EXPECT_EQ(json.out,
            R"({"search":"needle","hits":[{"code":"MYN","ref":"Genesis 1:1","position":0,)"
            R"("line":"needle first"}],"stopped":true})"
            "\n");
}

TEST_F(VellixNotesTest, SearchShowsProgressOnATerminalOnly) {
  SeedLongSearch(home_);
  RunOptions terminal;
  // Only standard error is put on a terminal. The progress line goes there, so it can show without
  // getting into the results on standard output.
  terminal.errorOnTerminal = true;
  const CommandResult shown = home_.Run({"search", "--substring", "nothing like it"}, terminal);
  EXPECT_RUN(shown, kNothingFound);
  EXPECT_NE(shown.err.find("searching MYN:Genesis"), std::string::npos) << shown.err;
  // A carriage return and the code that erases to the end of the line: the progress is wiped, so
  // the final message does not stand behind the rest of it.
  EXPECT_NE(shown.err.find("\r\x1b[K"), std::string::npos) << "the progress line is cleared";

  // The same search with standard error not on a terminal. The whole text is compared, so one
  // progress line or one control code in it would fail the test.
  const CommandResult piped = home_.Run({"search", "--substring", "nothing like it"});
  EXPECT_EQ(piped.err, "vellix search: no note holds \"nothing like it\"\n");
}

}  // namespace
}  // namespace vellix::cli::testing
