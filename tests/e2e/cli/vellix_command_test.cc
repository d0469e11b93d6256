// The vellix command end to end: each case runs the built binary and checks standard output,
// standard error and the exit status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_case.h"
#include "command_runner.h"

namespace vellix::cli::testing {
namespace {

// The parentheses matter: braces would select the constructor that takes a list of characters, not
// a count and a character. The cases build arguments of many kilobytes with it and check the byte
// count in the message, such as "Gen 1:1-" (8 bytes) and 20000 nines, reported as 20008 bytes.
std::string Repeated(char c, std::size_t count) { return std::string(count, c); }

// Gives the 255 bytes 0x01 to 0xff in rising order. Zero is left out because a program argument
// ends at its first zero byte, so it could not be passed on.
std::string EveryByteButZero() {
  std::string bytes;
  // The counter is an int because an unsigned char could not go past 255, and the loop would not
  // end.
  for (int byte = 1; byte <= 255; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

// The two verse lines stand apart from their heading because --width changes only the heading.
// With width 10, "Genesis 1:1-5" (13 characters) is too long and "Gen 1:1-5" (9) is expected,
// above these same lines.
const std::string kGenesis1To5Verses =
    "  first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n"
    "  last:  Genesis 1:5  (book 1, chapter 1, verse 5; verse index 5)\n";

// Built from the constant above, so it must stay below it: the strings of one source file are
// initialized from top to bottom. For the same reason kCases comes after all the texts it copies.
const std::string kGenesis1To5 = "Genesis 1:1-5\n" + kGenesis1To5Verses;

// The full answer for a single verse, whose first and last lines are equal. Several rows reach it
// by different ways: lower case, a width of 65535, a period for the colon, trailing blanks and a
// text after "--". RefList expects it as the first part of a longer output.
const std::string kGenesis1 =
    "Genesis 1:1\n"
    "  first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n"
    "  last:  Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n";

// The verse index runs on across books. Genesis 50 has 26 verses, so it covers 1508 to 1533,
// Exodus 1:1 is 1534 and Exodus 1:5 is 1538. These lines appear whole even under the heading that
// width 10 cuts to "Ge 50:1 - ", whose last blank belongs to the ten characters.
const std::string kAcrossBooksVerses =
    "  first: Genesis 50:1  (book 1, chapter 50, verse 1; verse index 1508)\n"
    "  last:  Exodus 1:5  (book 2, chapter 1, verse 5; verse index 1538)\n";

// A book of one chapter named alone: the heading has no chapter, while the verse lines show
// chapter 1. Its 25 verses have the indexes 30675 to 30699. RefSomeTextsNameNoPassage expects this
// block after a text that names no passage, so one failing text must not stop those that follow.
const std::string kJude =
    "Jude\n"
    "  first: Jude 1:1  (book 65, chapter 1, verse 1; verse index 30675)\n"
    "  last:  Jude 1:25  (book 65, chapter 1, verse 25; verse index 30699)\n";

// One verse as a JSON object, without a line end, so that rows can set it into a larger array. A
// single verse uses it for both "first" and "last"; the range Genesis 1:1-5 uses it only for
// "first".
const std::string kGenesis1Json =
    R"({"text":"Genesis 1:1","book":1,"chapter":1,"verse":1,"verseIndex":1})";

// Each row's out must match in full unless the row ends with Match::kContains, while a nonempty
// err need only be part of standard error. An empty err demands an empty standard error. An empty
// out with kContains would check nothing, since the empty text is found in any output. Width 256
// has the low byte 0, so the shortest name, "Ge", is expected, although a longer one would fit.
// The en dash literals are split before the "5" because a hex escape takes in every hex digit that
// follows, and "\x935" would be one number.
const CommandCase kCases[] = {
    // ref: the shapes of a passage, with the first and last verse of each.
    {"RefSpanInOneBook", {"ref", "Gen 1:1-5"}, kSuccess, kGenesis1To5, ""},
    {"RefSingleVerse", {"ref", "gen 1:1"}, kSuccess, kGenesis1, ""},
    {"RefAcrossBooks",
     {"ref", "Gen 50:1-Exod 1:5"},
     kSuccess,
     "Genesis 50:1 - Exodus 1:5\n" + kAcrossBooksVerses,
     ""},
    {"RefAcrossTheCanon",
     {"ref", "Gen 1:1-Rev 22:21"},
     kSuccess,
     "Genesis 1:1 - Revelation 22:21\n"
     "  first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n"
     "  last:  Revelation 22:21  (book 66, chapter 22, verse 21; verse index 31103)\n",
     ""},
    {"RefWholeChapter",
     {"ref", "Ps 119"},
     kSuccess,
     "Psalms 119\n"
     "  first: Psalms 119:1  (book 19, chapter 119, verse 1; verse index 15900)\n"
     "  last:  Psalms 119:176  (book 19, chapter 119, verse 176; verse index 16075)\n",
     ""},
    {"RefWholeBook",
     {"ref", "Rev"},
     kSuccess,
     "Revelation\n"
     "  first: Revelation 1:1  (book 66, chapter 1, verse 1; verse index 30700)\n"
     "  last:  Revelation 22:21  (book 66, chapter 22, verse 21; verse index 31103)\n",
     ""},
    {"RefBookOfOneChapter",
     {"ref", "Jude 3"},
     kSuccess,
     "Jude 1:3\n"
     "  first: Jude 1:3  (book 65, chapter 1, verse 3; verse index 30677)\n"
     "  last:  Jude 1:3  (book 65, chapter 1, verse 3; verse index 30677)\n",
     ""},
    {"RefSeveralTexts", {"ref", "Gen 1:1-5", "Jude"}, kSuccess, kGenesis1To5 + kJude, ""},

    // ref --width: the text fitted as GET_RANGE_ABBREV fits it.
    {"RefWidthShortensTheBookName",
     {"ref", "--width", "10", "Gen 1:1-5"},
     kSuccess,
     "Gen 1:1-5\n" + kGenesis1To5Verses,
     ""},
    {"RefWidthCutsARangeAcrossBooks",
     {"ref", "-w", "10", "Gen 50:1-Exod 1:5"},
     kSuccess,
     "Ge 50:1 - \n" + kAcrossBooksVerses,
     ""},
    {"RefWidthZeroGivesAnEmptyText",
     {"ref", "--width", "0", "Gen 1:1"},
     kSuccess,
     "\n"
     "  first: Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n"
     "  last:  Genesis 1:1  (book 1, chapter 1, verse 1; verse index 1)\n",
     ""},
    {"RefWidth256FitsToItsLowByte",
     {"ref", "--width", "256", "Gen 1:1-5"},
     kSuccess,
     "Ge 1:1-5\n" + kGenesis1To5Verses,
     ""},
    {"RefWidth65535", {"ref", "--width", "65535", "Gen 1:1"}, kSuccess, kGenesis1, ""},
    {"RefWidthIsDecimalNotOctal",
     {"ref", "--width", "010", "Gen 1:1-5"},
     kSuccess,
     "Gen 1:1-5\n" + kGenesis1To5Verses,
     ""},
    {"RefWidthAbove65535IsAUsageError",
     {"ref", "--width", "65536", "Gen 1:1"},
     kUsage,
     "",
     "--width: \"65536\" is larger than 65535"},
    {"RefNegativeWidthIsAUsageError",
     {"ref", "--width", "-1", "Gen 1:1"},
     kUsage,
     "",
     "--width: \"-1\" is not a decimal number"},
    {"RefWidthOfLettersIsAUsageError",
     {"ref", "--width", "ten", "Gen 1:1"},
     kUsage,
     "",
     "--width: \"ten\" is not a decimal number"},
    {"RefHugeWidthIsAUsageError",
     {"ref", "--width", "99999999999999999999999", "Gen 1:1"},
     kUsage,
     "",
     "is larger than 65535"},
    {"RefWidthWithoutValueIsAUsageError", {"ref", "Gen 1:1", "--width"}, kUsage, "", "--width"},

    // ref: common spellings, rewritten into the library's grammar and shown as read; a text
    // of which a part would go unread is refused with that part named, never read in part.
    {"RefEnDashIsARange",
     {"ref",
      "Gen 1:1\xe2\x80\x93"
      "5"},
     kSuccess,
     kGenesis1To5,
     "vellix ref: \"Gen 1:1\xe2\x80\x93"
     "5\" is read as Genesis 1:1-5\n"},
    {"RefPeriodBetweenChapterAndVerse",
     {"ref", "Gen 1.1"},
     kSuccess,
     kGenesis1,
     "\"Gen 1.1\" is read as Genesis 1:1"},
    {"RefChapterRange",
     {"ref", "Matt 5-7"},
     kSuccess,
     "Matthew 5:1-7:29\n",
     "\"Matt 5-7\" is read as Matthew 5:1-7:29",
     Match::kContains},
    {"RefOrdinalsAndShortNames",
     {"ref", "--width", "10", "1Cor 13", "I Cor 13", "1 Jn 1:9", "Gen. 1:1"},
     kSuccess,
     "1 Cor 13\n",
     "\"1 Jn 1:9\" is read as 1 John 1:9",
     Match::kContains},
    {"RefList",
     {"ref", "Gen 1:1; 2:3"},
     kSuccess,
     kGenesis1 + "Genesis 2:3\n",
     "\"Gen 1:1; 2:3\" is read as Genesis 1:1; Genesis 2:3",
     Match::kContains},
    {"RefUnreadPartIsNamed",
     {"ref", "Rom 8:28ff"},
     kNothingFound,
     "",
     "vellix ref: \"Rom 8:28ff\" names no passage: \"ff\" after \"Rom 8:28\" is no part of a "
     "reference\n"},
    {"RefMisspelledBook",
     {"ref", "Genisis 1:1"},
     kNothingFound,
     "",
     "there is no book \"Genisis\"; did you mean Genesis?"},
    {"RefVerseBeyondTheChapterNamesTheCount",
     {"ref", "Ps 23:1-7"},
     kNothingFound,
     "",
     "vellix ref: \"Ps 23:1-7\" names no passage: Psalms 23 has 6 verses\n"},

    {"RefNonAsciiTextIsShownAsText",
     {"ref", "\xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 1:1"},
     kNothingFound,
     "",
     "vellix ref: \"\xce\x9b\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 1:1\" names no passage"},

    // ref: texts that name no passage.
    {"RefNoPassage",
     {"ref", "Gen 51"},
     kNothingFound,
     "",
     "vellix ref: \"Gen 51\" names no passage: Genesis has 50 chapters\n"},
    {"RefEmptyText",
     {"ref", ""},
     kNothingFound,
     "",
     "vellix ref: \"\" names no passage: it is empty\n"},
    {"RefVerseBeyondTheChapter", {"ref", "Gen 1:32"}, kNothingFound, "", "names no passage"},
    {"RefSomeTextsNameNoPassage",
     {"ref", "Gen 1:1-5", "Gen 51", "Jude", "Hezekiah 1:1"},
     kNothingFound,
     kGenesis1To5 + kJude,
     "vellix ref: \"Gen 51\" names no passage: Genesis has 50 chapters\n"
     "vellix ref: \"Hezekiah 1:1\" names no passage: there is no book \"Hezekiah\"\n"},

    // ref --json.
    {"RefJson",
     {"ref", "--json", "Gen 1:1-5"},
     kSuccess,
     R"([{"input":"Gen 1:1-5","found":true,"text":"Genesis 1:1-5","first":)" + kGenesis1Json +
         R"(,"last":{"text":"Genesis 1:5","book":1,"chapter":1,"verse":5,"verseIndex":5}}])"
         "\n",
     ""},
    {"RefJsonAcrossBooks",
     {"ref", "--json", "Gen 50:1-Exod 1:5"},
     kSuccess,
     R"([{"input":"Gen 50:1-Exod 1:5","found":true,"text":"Genesis 50:1 - Exodus 1:5",)"
     R"("first":{"text":"Genesis 50:1","book":1,"chapter":50,"verse":1,"verseIndex":1508},)"
     R"("last":{"text":"Exodus 1:5","book":2,"chapter":1,"verse":5,"verseIndex":1538}}])"
     "\n",
     ""},
    {"RefJsonWithAndWithoutPassage",
     {"ref", "--json", "Gen 51", "Gen 1:1"},
     kNothingFound,
     R"([{"input":"Gen 51","found":false},{"input":"Gen 1:1","found":true,"text":"Genesis 1:1",)"
     R"("first":)" +
         kGenesis1Json + R"(,"last":)" + kGenesis1Json + "}]\n",
     "vellix ref: \"Gen 51\" names no passage: Genesis has 50 chapters\n"},
    // The parser stops reading the verse number at the first byte that is not a digit, so all of
    // these name Genesis 1:1; the input comes back escaped, UTF-8 as its code points and the other
    // bytes above 127 as \udc80 to \udcff.
    // The text after Gen 1:1 is no part of a reference, so none is found.
    {"RefJsonEscapesTheInput",
     {"ref", "--json", "Gen 1:1\"\\/\x01\b\f\n\r\t\x1f\x7f\x80\xc3\xa9\xff"},
     kNothingFound,
     R"([{"input":"Gen 1:1\"\\/\u0001\b\f\n\r\t\u001f\u007f\udc80\u00e9\udcff","found":false}])"
     "\n",
     "is no part of a reference"},
    {"RefJsonEmptyText",
     {"ref", "--json", ""},
     kNothingFound,
     "[{\"input\":\"\",\"found\":false}]\n",
     "names no passage"},

    // ref: texts of any length and any bytes.
    {"RefTextOfManyKilobytes",
     {"ref", Repeated('A', 70000)},
     kNothingFound,
     "",
     "vellix ref: \"" + Repeated('A', 60) +
         "\"... (70000 bytes) names no passage: there is no book"},
    {"RefVerseFollowedByKilobytesOfBlanks",
     {"ref", "Gen 1:1" + Repeated(' ', 20000)},
     kSuccess,
     kGenesis1,
     ""},
    {"RefRangeOfManyKilobytes",
     {"ref", "Gen 1:1-" + Repeated('9', 20000)},
     kNothingFound,
     "",
     "(20008 bytes) names no passage"},
    {"RefEveryByteValue",
     {"ref", EveryByteButZero()},
     kNothingFound,
     "",
     R"(vellix ref: "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b)"},
    {"RefBytesAbove127InTheBookName",
     {"ref", "G\xe9n\xe8sis 1:1", "\xff\xfe 1:1-\x80"},
     kNothingFound,
     "",
     "vellix ref: \"G\\xe9n\\xe8sis 1:1\" names no passage: \"\\xe9n\\xe8sis 1:1\" after \"G\" is "
     "no "
     "part of a reference\n"
     "vellix ref: \"\\xff\\xfe 1:1-\\x80\" names no passage: it does not start with a book or a "
     "number\n"},
    {"RefTerminalControlBytesAreNotWritten",
     {"ref", "\x1b[2J\x1b]0;title\x07"},
     kNothingFound,
     "",
     R"(vellix ref: "\x1b[2J\x1b]0;title\x07" names no passage)"},

    // ref: usage.
    {"RefWithoutTextIsAUsageError", {"ref"}, kUsage, "", "TEXT is required"},
    {"RefUnknownOptionIsAUsageError", {"ref", "--frobnicate", "Gen 1:1"}, kUsage, "", "frobnicate"},
    {"RefTextAfterDoubleDash", {"ref", "--", "Gen 1:1"}, kSuccess, kGenesis1, ""},

    // book.
    {"BookFullName", {"book", "1"}, kSuccess, "Genesis\n", ""},
    {"BookFittedToWidth", {"book", "1", "--width", "3"}, kSuccess, "Gen\n", ""},
    // Nothing fits in 1, so "Ge" is chosen, and only its first character is written.
    {"BookWidthOneCutsTheShortestForm", {"book", "1", "--width", "1"}, kSuccess, "G\n", ""},
    {"BookLastBook", {"book", "66", "--width", "20"}, kSuccess, "Revelation\n", ""},
    {"BookWidthZeroWritesNothing", {"book", "1", "--width", "0"}, kSuccess, "\n", ""},
    {"BookWidth256ChoosesForWidthZero", {"book", "1", "--width", "256"}, kSuccess, "Ge\n", ""},
    {"BookByName", {"book", "song"}, kSuccess, "Song of Solomon\n", ""},
    {"BookByShortForm", {"book", "Jn", "-w", "2"}, kSuccess, "Jn\n", ""},
    {"BookZero",
     {"book", "0"},
     kNothingFound,
     "",
     "vellix book: there is no book 0; books are numbered 1 to 66\n"},
    {"BookAfterRevelation", {"book", "67"}, kNothingFound, "", "there is no book 67"},
    {"BookNumberIsNotReadModulo256", {"book", "257"}, kNothingFound, "", "there is no book 257"},
    {"BookHugeNumber",
     {"book", "99999999999999999999999"},
     kNothingFound,
     "",
     "there is no book 99999999999999999999999"},
    {"BookUnknownName",
     {"book", "Hezekiah"},
     kNothingFound,
     "",
     "vellix book: \"Hezekiah\" names no book\n"},
    {"BookEmptyName", {"book", ""}, kNothingFound, "", "vellix book: \"\" names no book\n"},
    {"BookWidthAbove65535IsAUsageError",
     {"book", "1", "--width", "70000"},
     kUsage,
     "",
     "--width: \"70000\" is larger than 65535"},
    {"BookWithoutBookIsAUsageError", {"book"}, kUsage, "", "BOOK is required"},
    {"BookNameOfManyKilobytes",
     {"book", Repeated('x', 50000)},
     kNothingFound,
     "",
     "\"... (50000 bytes) names no book"},

    // chapters.
    {"ChaptersByName", {"chapters", "Gen"}, kSuccess, "Genesis: 50 chapters\n", ""},
    {"ChaptersByNumber", {"chapters", "19"}, kSuccess, "Psalms: 150 chapters\n", ""},
    {"ChaptersOfABookOfOneChapter", {"chapters", "Jude"}, kSuccess, "Jude: 1 chapter\n", ""},
    {"ChaptersByReference", {"chapters", "1 John 3:16"}, kSuccess, "1 John: 5 chapters\n", ""},
    {"ChaptersUnknownNumber",
     {"chapters", "67"},
     kNothingFound,
     "",
     "vellix chapters: there is no book 67; books are numbered 1 to 66\n"},
    {"ChaptersUnknownName",
     {"chapters", "G\xe9nesis"},
     kNothingFound,
     "",
     "vellix chapters: \"G\\xe9nesis\" names no book\n"},
    {"ChaptersWithTwoBooksIsAUsageError", {"chapters", "Gen", "Exod"}, kUsage, "", "Exod"},

    // verses.
    {"VersesOfAChapter", {"verses", "1", "1"}, kSuccess, "Genesis 1: 31 verses\n", ""},
    {"VersesOfTheLongestChapter",
     {"verses", "Ps", "119"},
     kSuccess,
     "Psalms 119: 176 verses\n",
     ""},
    {"VersesOfABookOfOneChapter", {"verses", "Jude", "1"}, kSuccess, "Jude 1: 25 verses\n", ""},
    {"VersesChapterIsDecimal", {"verses", "1", "007"}, kSuccess, "Genesis 7: 24 verses\n", ""},
    {"VersesChapterBeyondTheBook",
     {"verses", "Gen", "51"},
     kNothingFound,
     "",
     "vellix verses: Genesis has no chapter 51; it has 50 chapters\n"},
    {"VersesChapterZero", {"verses", "Gen", "0"}, kNothingFound, "", "has no chapter 0"},
    {"VersesChapterIsNotReadModulo256",
     {"verses", "Gen", "257"},
     kNothingFound,
     "",
     "Genesis has no chapter 257"},
    {"VersesOfABookOfOneChapterBeyondIt",
     {"verses", "Obad", "2"},
     kNothingFound,
     "",
     "Obadiah has no chapter 2; it has 1 chapter\n"},
    {"VersesUnknownBook", {"verses", "99", "1"}, kNothingFound, "", "there is no book 99"},
    {"VersesChapterOfLettersIsAUsageError",
     {"verses", "Gen", "one"},
     kUsage,
     "",
     "CHAPTER: \"one\" is not a decimal number"},
    {"VersesWithoutChapterIsAUsageError", {"verses", "Gen"}, kUsage, "", "CHAPTER is required"},

    // The program as a whole.
    {"NoCommandShowsTheCommandsUsedMost",
     {},
     kUsage,
     "  vellix add [SET] [REF] [TEXT]",
     "",
     Match::kContains},
    {"UnknownCommandIsAUsageError",
     {"frobnicate"},
     kUsage,
     "",
     "vellix: there is no command \"frobnicate\" (vellix help lists the commands)\n"},
    {"UnknownOptionIsAUsageError", {"--frobnicate"}, kUsage, "", "frobnicate"},
    {"Help", {"--help"}, kSuccess, "Usage: vellix", "", Match::kContains},
    {"HelpListsTheCommands", {"-h"}, kSuccess, "  verses ", "", Match::kContains},
    {"RefHelp", {"ref", "--help"}, kSuccess, "vellix ref 'Gen 1:1-5'", "", Match::kContains},
    {"RefHelpNamesWidth", {"ref", "-h"}, kSuccess, "--width WIDTH", "", Match::kContains},
    {"BookHelp", {"book", "--help"}, kSuccess, "vellix book 1 --width 3", "", Match::kContains},
    {"ChaptersHelp", {"chapters", "--help"}, kSuccess, "vellix chapters Gen", "", Match::kContains},
    {"VersesHelp", {"verses", "--help"}, kSuccess, "vellix verses Ps 119", "", Match::kContains},
};

// The fixture holds no state. Each row starts its own process with its own temporary folder, so
// rows can be added, moved or run alone without affecting the others.
class VellixCommandTest : public ::testing::TestWithParam<CommandCase> {};

// Runs once for each row of kCases; a new row needs no new test code unless it needs an input
// text, a terminal, a signal or another special option.
TEST_P(VellixCommandTest, WritesAndExitsAsExpected) {
  // With arguments alone, the run reads /dev/null, has its standard output collected and gets no
  // extra variables. ExpectAsCase uses EXPECT checks, so one failing row reports a wrong status,
  // output and error text together.
  ExpectAsCase(RunVellix(GetParam().args), GetParam());
}

// CaseName makes the row's name the last part of the test's name, as in
// Cases/VellixCommandTest.WritesAndExitsAsExpected/RefJson. GoogleTest therefore needs names that
// are unique within the table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VellixCommandTest, ::testing::ValuesIn(kCases), CaseName);

// Any text comes back as valid JSON of printable ASCII only, whatever bytes it holds.
TEST(VellixCommandJsonTest, EveryByteValueGivesPrintableAscii) {
  // One argument carries all 255 bytes, so the checks below look at pieces of a single long JSON
  // string, in rising order of byte value.
  const CommandResult result = RunVellix({"ref", "--json", EveryByteButZero()});
  // The bytes name no passage, so the status is 1, yet the JSON must still be written with "found"
  // set to false.
  EXPECT_EQ(result.status, kNothingFound);
  // This has to be an ASSERT, which leaves the test: calling back() on an empty string further
  // down would be undefined.
  ASSERT_FALSE(result.out.empty());
  // The last byte is left out because the closing line end is outside the printable range; it has
  // its own check after the loop. A line end anywhere earlier fails here.
  for (const char c : result.out.substr(0, result.out.size() - 1)) {
    // This rejects bytes above 127 whether char is signed or not: as signed values they are below
    // 0x20, as unsigned ones they are not below 0x7f. DEL, 0x7f itself, is rejected too.
    EXPECT_TRUE(c >= 0x20 && c < 0x7f)
        << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  // Together with the loop, this shows that the output is exactly one line.
  EXPECT_EQ(result.out.back(), '\n');
  EXPECT_NE(result.out.find(R"("input":"\u0001\u0002)"), std::string::npos);
  // From the blank to "C", only the quotation mark gains a backslash; the slash stays as it is,
  // though JSON would also allow it escaped.
  EXPECT_NE(result.out.find(R"( !\"#$%&'()*+,-./0123456789:;<=>?@ABC)"), std::string::npos);
  // The backslash is doubled and its neighbours are unchanged.
  EXPECT_NE(result.out.find(R"(Z[\\]^_`abc)"), std::string::npos);
  EXPECT_NE(result.out.find(R"(xyz{|}~\u007f\udc80\udc81)"), std::string::npos);
  // The string reaches byte 0xff before the object and the array close, so the JSON input is not
  // shortened, unlike the quoted text in a message, which RefTextOfManyKilobytes expects to stop
  // after 60 characters.
  EXPECT_NE(result.out.find(R"(\udcfe\udcff","found":false}])"), std::string::npos);
}

// Output that cannot be written is a failure, not a success with nothing shown.
TEST(VellixCommandOutputTest, FullDeviceIsAFailure) {
  // On Linux, /dev/full opens normally but fails each write as if the disk were full. The
  // arguments are those of RefSpanInOneBook, which succeeds, so the failure can come only from
  // writing. As standard output goes to the device, result.out stays empty and is not checked.
  const CommandResult result = RunVellix({"ref", "Gen 1:1-5"}, "/dev/full");
  // Status 3 sets a failed write apart from a text that names no passage (1) and from wrong usage
  // (2), so a script can tell them apart.
  EXPECT_EQ(result.status, kFailure);
  // The whole of standard error is compared, so a second message or a repeated one would fail the
  // test as well.
  EXPECT_EQ(result.err, "vellix: cannot write the output\n");
}

}  // namespace
}  // namespace vellix::cli::testing
