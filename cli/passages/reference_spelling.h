// References as users write them, rewritten into the grammar the library's reference parser reads
// (book, blank, chapter:verse; a range with "-"), and read whole: a text of which any part would go
// unread ("Rom 8:28ff", "Gen 1:1x") is refused with that part named, never read in part.
//
// The spellings rewritten: the typographic dashes (en, em, figure, minus) as "-"; "1Cor", "I Cor",
// "II Kings" as "1 Cor", "2 Kings"; a period after a book ("Gen. 1:1"); "1.1" between chapter and
// verse; blanks around the separator; a letter after a verse ("8:28a", read as the verse); a short
// name the library does not know after an ordinal
// ("1 Jn" as 1 John, named by the book "Jn" names; SoS, Qoh); chapter ranges ("Matt 5-7" as Matthew
// 5:1-7:29) and book ranges; lists separated by ";", a later item taking the book of the one
// before ("Gen 1:1; 2:3"). A chapter or verse that the book does not have is refused with its
// count ("Psalms 23 has 6 verses"), and a book name that names no book with the nearest one.
#ifndef VELLIX_CLI_PASSAGES_REFERENCE_SPELLING_H
#define VELLIX_CLI_PASSAGES_REFERENCE_SPELLING_H

#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

struct ReferenceReading {
  // Each passage of the text in the library's grammar ("Matthew 5:1-Matthew 7:29"); one for a
  // text that is no list. Empty when the text names no passage.
  std::vector<std::string> passages;
  // The library alone would have read the text otherwise (or not at all), so the reading is shown.
  bool rewritten = false;
  // A "," joined two verses: the library reads it as "-", so "Gen 1:1,3" is Genesis 1:1-3.
  bool comma = false;
  // A verse had a letter for a part of it ("Rom 8:28a"), read as the whole verse.
  bool letter = false;
  // Why the text names no passage, after QuotedText(text) + " names no passage"; empty when it
  // names one.
  std::string problem;
};

ReferenceReading ReadReference(std::string_view text);

// The text of a refusal: "\"Rom 8:28ff\" names no passage: ..." .
std::string ReferenceProblemText(std::string_view text, const ReferenceReading& reading);

// How a rewritten reading is shown: "Matt 5-7" is read as Matthew 5:1-7:29.
std::string RewrittenText(std::string_view text, const ReferenceReading& reading);

// Whether a text reads as the chapter and verse part of a reference alone ("3:17", "16", "1-5"),
// as the shell leaves it of an unquoted "John 3:17" in the argument after the book.
bool IsChapterAndVerseAlone(std::string_view text);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PASSAGES_REFERENCE_SPELLING_H
