#include "passages/reference_spelling.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "passages/library_text.h"
#include "passages/people_text.h"
#include "text/quoted_text.h"
#include "text/spelling_distance.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

// The UTF-8 dashes that a text pasted from a page or a word processor holds where "-" is meant:
// U+2010 to U+2015 (hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal bar)
// and U+2212 (minus).
constexpr std::string_view kDashes[] = {"\xe2\x80\x90", "\xe2\x80\x91", "\xe2\x80\x92",
                                        "\xe2\x80\x93", "\xe2\x80\x94", "\xe2\x80\x95",
                                        "\xe2\x88\x92"};

// Short names in common use that the library's book table does not read.
constexpr std::pair<std::string_view, std::string_view> kShortNames[] = {
    {"phlm", "Philemon"},
    {"ezk", "Ezekiel"},
    {"sos", "Song of Solomon"},
    {"qoh", "Ecclesiastes"},
};

// A number larger than any chapter or verse, where longer digit runs stop growing.
constexpr std::uint32_t kNumberCap = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string WithPlainDashes(std::string_view text) {
  std::string plain;
  while (!text.empty()) {
    bool dash = false;
    for (const std::string_view each : kDashes) {
      if (text.substr(0, each.size()) == each) {
        plain += '-';
        text.remove_prefix(each.size());
        dash = true;
        break;
      }
    }
    if (!dash) {
      plain += text.front();
      text.remove_prefix(1);
    }
  }
  return plain;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::string FullName(std::uint16_t book) { return BookName(book, kFullWidth); }

// The book a name names through the library (BOOKNUM reads a text naming a whole book); 0 for none.
std::uint16_t LibraryBook(const std::string& name) { return BOOKNUM(name.c_str()); }

// The numbers after a book: none, a chapter (or the verse of a book of one chapter), or chapter
// and verse.
struct Position {
  int numbers = 0;
  std::uint32_t first = 0, second = 0;
};

struct Verse {
  std::uint16_t book = 0, chapter = 0, verse = 0;
};

class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  std::size_t at() const { return at_; }
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  void SkipBlanks() {
    while (IsBlank(Peek())) ++at_;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  // A book name: an ordinal (1, 2, 3 or I, II, III, with or without a blank) and words of letters,
  // blanks and periods, up to a digit or a separator. Returned as "1 Cor": one blank after the
  // ordinal and between words, periods left out. Empty, reading nothing, when none starts here.
  std::string ReadBook() {
    const std::size_t start = at_;
    std::string ordinal;
    if (Peek() >= '1' && Peek() <= '3' && (IsLetter(Peek(1)) || IsBlank(Peek(1)))) {
      ordinal = std::string(1, Peek());
      ++at_;
    } else {
      for (const std::string_view roman : {"III", "II", "I"}) {
        if (text_.substr(at_, roman.size()) == roman && IsBlank(Peek(roman.size()))) {
          ordinal = std::to_string(roman.size());
          at_ += roman.size();
          break;
        }
      }
    }
    SkipBlanks();
    if (!IsLetter(Peek())) {
      at_ = start;
      return {};
    }
    std::string words = ordinal;
    bool blank = !ordinal.empty();
    while (IsLetter(Peek()) || IsBlank(Peek()) || Peek() == '.') {
      const char c = Peek();
      ++at_;
      if (IsLetter(c)) {
        if (blank && !words.empty()) words += ' ';
        blank = false;
        words += c;
      } else {
        blank = true;  // a period ends a word as a blank does: "1.Cor" reads as "1 Cor"
      }
    }
    return words;
  }

  // Digits; nullopt, reading nothing, when none start here.
  std::optional<std::uint32_t> ReadNumber() {
    if (!IsDigit(Peek())) return std::nullopt;
    std::uint32_t value = 0;
    while (IsDigit(Peek())) {
      if (value < kNumberCap) value = value * 10 + static_cast<std::uint32_t>(Peek() - '0');
      ++at_;
    }
    return value;
  }

  // A number, then ":" or "." and a second number, which may have a letter for a part of the verse
  // ("8:28a"), read as the whole verse (LetterRead()).
  Position ReadPosition() {
    Position position;
    const std::optional<std::uint32_t> first = ReadNumber();
    if (!first) return position;
    position = {1, *first, 0};
    const std::size_t before = at_;
    SkipBlanks();
    if (Take(':') || Take('.')) {
      SkipBlanks();
      if (const std::optional<std::uint32_t> second = ReadNumber()) {
        position = {2, *first, *second};
        if (Peek() >= 'a' && Peek() <= 'c' && !IsLetter(Peek(1))) {
          ++at_;
          letter_ = true;
        }
        return position;
      }
    }
    at_ = before;
    return position;
  }

  bool LetterRead() const { return letter_; }
  std::string_view Rest() const { return text_.substr(std::min(at_, text_.size())); }
  std::string_view Read() const { return text_.substr(0, std::min(at_, text_.size())); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool letter_ = false;
};

std::string Counted(std::uint32_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

class ItemResolver {
 public:
  // The book a name typed names; 0 with problem_ set when none.
  std::uint16_t BookOf(const std::string& name) {
    if (const std::uint16_t book = LibraryBook(name)) return book;
    std::string ordinal, rest = name;
    if (name.size() > 2 && name[0] >= '1' && name[0] <= '3' && name[1] == ' ') {
      ordinal = name.substr(0, 2);
      rest = name.substr(2);
    }
    std::uint16_t named = LibraryBook(rest);
    for (const auto& [shortName, fullName] : kShortNames) {
      if (Lowered(rest) == shortName) named = LibraryBook(std::string(fullName));
    }
    if (named != 0) {
      // "1 Jn": the first of the books that "1 John" names, when its name starts with the ordinal.
      const std::string candidate = ordinal.empty() ? FullName(named) : ordinal + FullName(named);
      const std::uint16_t book = LibraryBook(candidate);
      if (book != 0 && FullName(book).rfind(ordinal, 0) == 0) return book;
    }
    std::vector<std::string> names;
    for (std::uint16_t book = 1; NUMOFCHAPTERS(book) != 0 && book < 256; ++book) {
      names.push_back(FullName(book));
    }
    problem = "there is no book " + QuotedText(name);
    // A name longer than any book's is no misspelling of one, and not worth the comparisons.
    constexpr std::size_t kLongestMisspelling = 40;
    if (const std::optional<std::string> nearest =
            name.size() > kLongestMisspelling ? std::nullopt : NearestSpelling(name, names)) {
      problem += "; did you mean " + *nearest + "?";
    }
    return 0;
  }

  // The verse a position names, its first (or last) verse when it names a chapter or a book
  // (chapter or verse nullopt); nullopt with problem set when the book has no such chapter or
  // verse.
  std::optional<Verse> VerseOf(std::uint16_t book, std::optional<std::uint32_t> chapter,
                               std::optional<std::uint32_t> verse, bool last) {
    const std::uint16_t chapters = NUMOFCHAPTERS(book);
    const std::uint32_t c = chapter.value_or(last ? chapters : 1);
    if (c == 0 || c > chapters) {
      problem = FullName(book) + " has " + Counted(chapters, "chapter");
      return std::nullopt;
    }
    const std::uint16_t verses = NUMOFVERSES(book, static_cast<std::uint16_t>(c));
    const std::uint32_t v = verse.value_or(last ? verses : 1);
    if (v == 0 || v > verses) {
      problem = FullName(book) + " " + std::to_string(c) + " has " + Counted(verses, "verse");
      return std::nullopt;
    }
    return Verse{book, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(v)};
  }

  // The first or last verse of book at position; a single number is a chapter, but the verse of a
  // book of one chapter (as the library reads "Jude 3").
  std::optional<Verse> VerseAt(std::uint16_t book, const Position& position, bool last) {
    switch (position.numbers) {
      case 0:
        return VerseOf(book, std::nullopt, std::nullopt, last);
      case 1:
        if (NUMOFCHAPTERS(book) == 1) return VerseOf(book, 1, position.first, last);
        return VerseOf(book, position.first, std::nullopt, last);
      default:
        return VerseOf(book, position.first, position.second, last);
    }
  }

  std::string problem;
};

std::string VerseTextOf(const Verse& verse) {
  return FullName(verse.book) + " " + std::to_string(verse.chapter) + ":" +
         std::to_string(verse.verse);
}

// How an item was read beyond the library's grammar, for the notices of ReferenceReading.
struct ItemNotes {
  bool comma = false;   // a "," between its verses, which the library reads as "-"
  bool letter = false;  // a verse with a letter for a part of it
};

// One item of a list, into the library's grammar; *book is the book it names, which a later item
// without one takes. Empty with *problem when it names no passage. The whole item is read before
// any number is checked, so a part that cannot be read is named first.
std::string ReadItem(std::string_view item, std::uint16_t* book, std::string* problem,
                     ItemNotes* notes) {
  ItemReader reader(item);
  ItemResolver resolver;
  reader.SkipBlanks();
  if (reader.AtEnd()) {
    *problem = "it is empty";
    return {};
  }
  const std::string startName = reader.ReadBook();
  reader.SkipBlanks();
  const Position start = reader.ReadPosition();
  reader.SkipBlanks();
  std::string endName;
  Position end;
  char separator = '\0';
  if (reader.Peek() == '-' || reader.Peek() == ',') {
    separator = reader.Peek();
    notes->comma = notes->comma || separator == ',';
    reader.Take(separator);
    reader.SkipBlanks();
    endName = reader.ReadBook();
    reader.SkipBlanks();
    end = reader.ReadPosition();
    reader.SkipBlanks();
  }
  // A period that ends the text, as after an abbreviation or a sentence.
  if (reader.Take('.')) reader.SkipBlanks();
  if (!reader.AtEnd()) {
    const bool nothingRead = reader.Read().find_first_not_of(" \t") == std::string_view::npos;
    *problem = nothingRead ? "it does not start with a book or a number"
                           : QuotedText(reader.Rest()) + " after " + QuotedText(reader.Read()) +
                                 " is no part of a reference";
    return {};
  }
  if (startName.empty() && (start.numbers == 0 || *book == 0)) {
    *problem = "it names no book";
    return {};
  }
  if (separator != '\0' && endName.empty() && end.numbers == 0) {
    *problem = std::string("nothing follows the \"") + separator + "\" of the range";
    return {};
  }
  if (!startName.empty()) *book = resolver.BookOf(startName);
  const std::uint16_t endBook = endName.empty() ? *book : resolver.BookOf(endName);
  if (*book == 0 || endBook == 0) {
    *problem = resolver.problem;
    return {};
  }
  const std::optional<Verse> first = resolver.VerseAt(*book, start, false);
  std::optional<Verse> last;
  if (first && separator == '\0') {
    last = resolver.VerseAt(*book, start, true);
  } else if (first) {
    const bool startHasVerse =
        start.numbers == 2 || (start.numbers == 1 && NUMOFCHAPTERS(*book) == 1);
    last = endName.empty() && end.numbers == 1 && startHasVerse
               ? resolver.VerseOf(endBook, first->chapter, end.first, true)  // "Gen 1:1-5"
               : resolver.VerseAt(endBook, end, true);
  }
  if (!first || !last) {
    *problem = resolver.problem;
    return {};
  }
  notes->letter = notes->letter || reader.LetterRead();
  const std::string firstText = VerseTextOf(*first);
  const std::string lastText = VerseTextOf(*last);
  if (separator == '\0') {
    if (start.numbers == 0) return FullName(*book);
    if (firstText == lastText) return firstText;
    return FullName(*book) + " " + std::to_string(first->chapter);
  }
  return firstText + "-" + lastText;
}

}  // namespace

ReferenceReading ReadReference(std::string_view text) {
  ReferenceReading reading;
  const std::string plain = WithPlainDashes(text);
  std::string_view rest = plain;
  std::uint16_t book = 0;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    std::string problem;
    ItemNotes notes;
    std::string passage = ReadItem(rest.substr(0, semicolon), &book, &problem, &notes);
    reading.comma = reading.comma || notes.comma;
    reading.letter = reading.letter || notes.letter;
    if (passage.empty() || RangeAbbreviation(passage, kFullWidth).empty()) {
      reading.passages.clear();
      reading.problem = problem.empty() ? "the library reads no passage in it" : problem;
      // In a list, say which item.
      if (plain.find(';') != std::string::npos) {
        reading.problem = "in " + QuotedText(rest.substr(0, semicolon)) + ", " + reading.problem;
      }
      return reading;
    }
    reading.passages.push_back(std::move(passage));
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  reading.rewritten =
      reading.passages.size() > 1 || RangeAbbreviation(text, kFullWidth) !=
                                         RangeAbbreviation(reading.passages.front(), kFullWidth);
  return reading;
}

std::string ReferenceProblemText(std::string_view text, const ReferenceReading& reading) {
  return QuotedText(text) + " names no passage: " + reading.problem;
}

std::string RewrittenText(std::string_view text, const ReferenceReading& reading) {
  std::string shown;
  for (const std::string& passage : reading.passages) {
    if (!shown.empty()) shown += "; ";
    shown += PeopleText(RangeAbbreviation(passage, kFullWidth));
  }
  return QuotedText(text) + " is read as " + shown;
}

bool IsChapterAndVerseAlone(std::string_view text) {
  ItemReader reader(text);
  reader.SkipBlanks();
  if (reader.ReadPosition().numbers == 0) return false;
  reader.SkipBlanks();
  if (reader.Take('-') || reader.Take(',')) {
    reader.SkipBlanks();
    if (reader.ReadPosition().numbers == 0) return false;
    reader.SkipBlanks();
  }
  return reader.AtEnd();
}

}  // namespace vellix::cli
