// The book table: records built from the packed texts, name recognition, names for a width.
#include "scripture/book_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scripture/text_compare.h"

namespace vellix {
namespace {

// The table from TheBookTable() is checked against a hand-written list of forms, against literal
// name and width cases, and against a plain scan of its own records. The list gives both the forms
// expected in each record and the shortest form expected at width zero. The BookRecord tests build
// records of their own with SetForms and leave the shared table alone. The case mode is state
// outside the records: one test sets it to match case, and its call of Trimmed turns it back to
// ignore case.
const BookTable& Books() { return TheBookTable(); }

// Order matters in shortForms: entry i is compared with Form(i + 1), because form 0 is the full
// name.
struct ExpectedRecord {
  int book;
  const char* fullName;
  std::vector<std::string> shortForms;
};

// Short forms run from longer to shorter in each row. Job, Joel and Jude have none, so their full
// name is their only form.
const ExpectedRecord kExpectedRecords[] = {
    {1, "Genesis", {"Gen", "Ge"}},
    {2, "Exodus", {"Ex"}},
    {3, "Leviticus", {"Lev"}},
    {4, "Numbers", {"Num", "Nu"}},
    {5, "Deuteronomy", {"Deut", "Dt"}},
    {6, "Joshua", {"Josh", "Jos"}},
    {7, "Judges", {"Judg", "Jdg"}},
    {8, "Ruth", {"Ru"}},
    {9, "1 Samuel", {"1 Sam", "1Sa"}},
    {10, "2 Samuel", {"2 Sam", "2Sa"}},
    {11, "1 Kings", {"1Ki"}},
    {12, "2 Kings", {"2Ki"}},
    {13, "1 Chronicles", {"1 Chron", "1Ch"}},
    {14, "2 Chronicles", {"2 Chron", "2Ch"}},
    {15, "Ezra", {"Ezr"}},
    {16, "Nehemiah", {"Neh", "Ne"}},
    {17, "Esther", {"Est"}},
    {18, "Job", {}},
    {19, "Psalms", {"Ps"}},
    {20, "Proverbs", {"Prov", "Pr"}},
    {21, "Ecclesiastes", {"Eccl", "Ecc"}},
    {22, "Song of Solomon", {"Song", "SS"}},
    {23, "Isaiah", {"Isa"}},
    {24, "Jeremiah", {"Jer"}},
    {25, "Lamentations", {"Lam"}},
    {26, "Ezekiel", {"Ezek", "Eze"}},
    {27, "Daniel", {"Dan", "Da"}},
    {28, "Hosea", {"Hos"}},
    {29, "Joel", {}},
    {30, "Amos", {"Am"}},
    {31, "Obadiah", {"Obad", "Ob"}},
    {32, "Jonah", {"Jnh"}},
    {33, "Micah", {"Mic"}},
    {34, "Nahum", {"Nah", "Na"}},
    {35, "Habakkuk", {"Hab"}},
    {36, "Zephaniah", {"Zeph", "Zep"}},
    {37, "Haggai", {"Hag"}},
    {38, "Zechariah", {"Zech", "Zec"}},
    {39, "Malachi", {"Mal"}},
    {40, "Matthew", {"Matt", "Mt"}},
    {41, "Mark", {"Mk"}},
    {42, "Luke", {"Lk"}},
    {43, "John", {"Jn"}},
    {44, "Acts", {"Ac"}},
    {45, "Romans", {"Rom", "Ro"}},
    {46, "1 Corinthians", {"1 Cor", "1Co"}},
    {47, "2 Corinthians", {"2 Cor", "2Co"}},
    {48, "Galatians", {"Gal"}},
    {49, "Ephesians", {"Eph"}},
    {50, "Philippians", {"Phil", "Php"}},
    {51, "Colossians", {"Col"}},
    {52, "1 Thessalonians", {"1 Thess", "1Th"}},
    {53, "2 Thessalonians", {"2 Thess", "2Th"}},
    {54, "1 Timothy", {"1 Tim", "1Ti"}},
    {55, "2 Timothy", {"2 Tim", "2Ti"}},
    {56, "Titus", {"Tit"}},
    {57, "Philemon", {"Philem", "Phm"}},
    {58, "Hebrews", {"Heb"}},
    {59, "James", {"Jas"}},
    {60, "1 Peter", {"1Pe"}},
    {61, "2 Peter", {"2Pe"}},
    {62, "1 John", {"1Jn"}},
    {63, "2 John", {"2Jn"}},
    {64, "3 John", {"3Jn"}},
    {65, "Jude", {}},
    {66, "Revelation", {"Rev"}},
};

TEST(BookTableTest, RecordsBuiltFromThePackedTexts) {
  for (const ExpectedRecord& expected : kExpectedRecords) {
    SCOPED_TRACE(expected.fullName);
    const BookRecord& record = Books().Record(static_cast<BookNumber>(expected.book));
    EXPECT_EQ(record.Form(0), expected.fullName);
    ASSERT_EQ(record.FormCount(), expected.shortForms.size());
    for (std::size_t i = 0; i < expected.shortForms.size(); ++i) {
      EXPECT_EQ(record.Form(static_cast<std::uint8_t>(i + 1)), expected.shortForms[i]);
    }
    // One past the last short form gives an empty text, not an error: Form(3) for Genesis, Form(1)
    // for Job.
    EXPECT_EQ(record.Form(static_cast<std::uint8_t>(expected.shortForms.size() + 1)), "");
  }
}

// The piece before the first bar is blank and is dropped, so "Name" becomes form 0. "nAME" equals
// it when case is ignored, and "nm" equals "Nm", so both go. "N" stays although "Name" begins with
// it: only whole equal forms count as duplicates.
TEST(BookRecordTest, SetFormsDropsBlanksDuplicatesAndTheFullName) {
  BookRecord record;
  record.SetForms("  |Name  |nAME| Nm |nm|N");
  EXPECT_EQ(record.Form(0), "Name");
  ASSERT_EQ(record.FormCount(), 2u);
  EXPECT_EQ(record.Form(1), "Nm");
  EXPECT_EQ(record.Form(2), "N");
}

// A blank or empty text is no way to clear a record; the forms set before it remain.
TEST(BookRecordTest, SetFormsOfABlankTextLeavesTheRecordAsItWas) {
  BookRecord record;
  record.SetForms("|Genesis|Gen");
  record.SetForms("    ");
  record.SetForms("");
  EXPECT_EQ(record.Form(0), "Genesis");
  EXPECT_EQ(record.Form(1), "Gen");
}

// The end of the text closes the name as a bar would, so "|Alone" needs no second bar.
TEST(BookRecordTest, SetFormsWithoutSeparatorsOrName) {
  BookRecord onlyName;
  onlyName.SetForms("|Alone");
  EXPECT_EQ(onlyName.Form(0), "Alone");
  EXPECT_EQ(onlyName.FormCount(), 0u);

  BookRecord emptyName;
  emptyName.SetForms("|   |Form");
  EXPECT_EQ(emptyName.Form(0), "");
  EXPECT_EQ(emptyName.FormCount(), 0u);  // building stops at the empty name
}

// Match case is set first so that the later check proves Trimmed changed the mode. Code that needs
// match case must set it again after such a call.
TEST(BookRecordTest, TrimmedSetsTheCaseModeToIgnoreCase) {
  SetCaseMode(CaseMode::kMatchCase);
  EXPECT_EQ(BookRecord::Trimmed("  Gen  "), "Gen");
  EXPECT_EQ(CurrentCaseMode(), CaseMode::kIgnoreCase);
  EXPECT_EQ(BookRecord::Trimmed("   "), "");
  EXPECT_EQ(BookRecord::Trimmed("\tGen\t"), "\tGen\t");  // only the blank is trimmed
}

// A book of 0 means that the text names no book.
struct NameCase {
  const char* text;
  int book;
};

// A text matches when a full name or short form begins with it, and the lowest book number wins.
// So "Jo" gives Joshua (6) before Job (18), "1" gives 1 Samuel (9), and the empty text, which
// begins every name, gives Genesis. "Exod" is no listed form but begins "Exodus". "Genesiss" is
// longer than the name and matches nothing.
TEST(BookTableTest, BookFromNameGivesTheFirstMatchingBook) {
  const NameCase cases[] = {
      {"Genesis", 1},
      {"GENESIS", 1},
      {"genesis", 1},
      {"  Genesis  ", 1},
      {"Gen", 1},
      {"Ge", 1},
      {"Genesi", 1},
      {"Genesiss", 0},
      {"Jn", 43},
      {"1Jn", 62},
      {"SS", 22},
      {"Song", 22},
      {"Jnh", 32},
      {"", 1},
      {"     ", 1},
      {"Jo", 6},
      {"J", 6},
      {"Phil", 50},
      {"Philem", 57},
      {"1", 9},
      {"1 jOhN", 62},
      {"Rev", 66},
      {"Revelation", 66},
      {"Song of Solomon", 22},
      {"Song of", 22},
      {"Job", 18},
      {"Joel", 29},
      {"Jude", 65},
      {"Ex", 2},
      {"Exod", 2},
      {"X", 0},
      {"Gen\t", 0},
      {"G\xc3\xa9n", 0},
      {"1 Thessalonians", 52},
      {"1 Thessaloniansx", 0},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(Books().BookFromName(c.text), c.book) << '"' << c.text << '"';
  }
}

// The lookup goes through a hash index; it must answer exactly what trying the records from Genesis
// on would answer, for every name a book answers to and for texts near them.
TEST(BookTableTest, BookFromNameAgreesWithAScanOfTheRecords) {
  // The scan relies on Matches, so it ties the index to the records; the literal cases above pin
  // the answers themselves.
  auto scan = [](std::string_view text) -> int {
    for (int b = 1; b <= 66; ++b) {
      if (Books().Record(static_cast<BookNumber>(b)).Matches(text)) return b;
    }
    return 0;
  };
  std::vector<std::string> texts;
  for (int b = 1; b <= 66; ++b) {
    const BookRecord& record = Books().Record(static_cast<BookNumber>(b));
    // The bound is inclusive because FormCount leaves out the full name at form 0.
    for (std::size_t form = 0; form <= record.FormCount(); ++form) {
      const std::string name(record.Form(static_cast<std::uint8_t>(form)));
      for (std::size_t n = 0; n <= name.size(); ++n) {
        std::string part = name.substr(0, n);
        texts.push_back(part);
        texts.push_back(" " + part + "  ");
        // An added "x" does not always spoil the match: "E" becomes "Ex", which is Exodus. The
        // scan decides what is right.
        texts.push_back(part + "x");
        std::string upper = part;
        // toupper is undefined for a negative char, hence the cast to unsigned char first.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        texts.push_back(upper);
      }
    }
  }
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  // Besides letters and digits there are the blank, the bar that separates forms, and two bytes
  // that are negative where char is signed.
  const std::string alphabet = "aeghijlmnoprstuvxJSGP12 3|\x80\xff";
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // Lengths run from 0 to 5, so empty texts occur too.
    for (int n = static_cast<int>(random() % 6); n > 0; --n)
      text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    ASSERT_EQ(Books().BookFromName(text), scan(text)) << '"' << text << '"';
  }
}

struct WidthCase {
  int book;
  int width;
  const char* form;
};

// The longest form that fits is given, and the shortest when none fits, so the result can be wider
// than asked: Genesis gives "Gen" at width 6 and "Ge" at both 2 and 0. Books 0 and 67 give an
// empty text.
TEST(BookTableTest, BookNameForWidth) {
  const WidthCase cases[] = {
      {1, 255, "Genesis"}, {1, 7, "Genesis"},  {1, 6, "Gen"},   {1, 3, "Gen"},  {1, 2, "Ge"},
      {1, 1, "Ge"},        {1, 0, "Ge"},       {8, 4, "Ruth"},  {8, 3, "Ru"},   {8, 2, "Ru"},
      {8, 1, "Ru"},        {11, 7, "1 Kings"}, {11, 6, "1Ki"},  {11, 3, "1Ki"}, {11, 1, "1Ki"},
      {18, 0, "Job"},      {29, 0, "Joel"},    {65, 2, "Jude"}, {66, 0, "Rev"}, {22, 4, "Song"},
      {22, 3, "SS"},       {0, 10, ""},        {67, 10, ""},
  };
  for (const WidthCase& c : cases) {
    EXPECT_EQ(Books().BookNameForWidth(static_cast<BookNumber>(c.book),
                                       static_cast<std::uint8_t>(c.width)),
              c.form)
        << c.book << " width " << c.width;
  }
}

TEST(BookTableTest, EveryBookWithShortFormsGivesItsShortestForWidthZero) {
  for (const ExpectedRecord& expected : kExpectedRecords) {
    // Starting from the full name covers the books without short forms.
    std::string shortest = expected.fullName;
    for (const std::string& form : expected.shortForms) {
      if (form.size() < shortest.size()) shortest = form;
    }
    EXPECT_EQ(Books().BookNameForWidth(static_cast<BookNumber>(expected.book), 0), shortest);
  }
}

TEST(BookTableTest, BookNameOfFormsAndBooksOutOfRange) {
  EXPECT_EQ(Books().BookName(1, 0), "Genesis");
  EXPECT_EQ(Books().BookName(1, 2), "Ge");
  EXPECT_EQ(Books().BookName(1, 3), "");
  EXPECT_EQ(Books().BookName(0, 0), "");
  EXPECT_EQ(Books().BookName(67, 0), "");
}

}  // namespace
}  // namespace vellix
