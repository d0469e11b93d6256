// The verse range and the reference parser.
#include "reftext/verse_range.h"

#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// The text with a suffix, built in an InlineString so ordinary references allocate nothing.
InlineString Joined(std::string_view text, std::string_view suffix) {
  InlineString joined(text);
  joined.Append(suffix);
  return joined;
}

}  // namespace

void VerseRange::Clear() {
  start.Set(kNoVerse);
  end.Set(kNoVerse);
}

void VerseRange::SetBounds(VerseValue a, VerseValue b) {
  if (!a.IsValid() || !b.IsValid()) {
    Clear();
    return;
  }
  const bool ordered = a.Value() <= b.Value();
  start = ordered ? a : b;
  end = ordered ? b : a;
}

bool VerseRange::IsValid() const {
  return start.IsValid() && end.IsValid() && start.Value() <= end.Value();
}

std::uint16_t VerseRange::VerseCount() const {
  return IsValid() ? static_cast<std::uint16_t>(end.Value() - start.Value() + 1) : 0;
}

// How it works: the parser reads no reference itself. It decides which texts to hand to the
// single-reference reading, in which order, and keeps the first reading that names a verse. "-"
// always wins over ",": a text holding both is split at its first "-".
void VerseRange::Parse(std::string_view text) {
  Clear();
  if (text.empty()) return;
  std::size_t separator = text.find('-');
  if (separator == std::string_view::npos) separator = text.find(',');
  if (separator != std::string_view::npos) {
    ParseRangeForm(text, separator);
  } else {
    ParseSingleForm(text);
  }
  if (!IsValid()) Clear();
}

// The end is tried as written ("Exod 1:5"), then in the start's book ("Genesis 2:3"), then in the
// start's chapter ("Genesis 1:5"); a book of one chapter skips the last attempt. Blanks after the
// separator stay in the end's text.
void VerseRange::ParseRangeForm(std::string_view text, std::size_t separator) {
  start.SetFromText(text.substr(0, separator));
  if (!start.IsValid()) return;
  const std::string_view rest = text.substr(separator + 1);
  end.SetFromText(rest);
  if (end.IsValid()) return;
  const Versification& v = TheVersification();
  const BookNumber book = v.BookOf(start.Value());
  InlineString inBook(TheBookTable().BookName(book, 0));
  inBook.Append(' ').Append(rest);
  end.SetFromText(inBook);
  if (end.IsValid()) return;
  if (v.ChaptersInBook(book) > 1) {
    InlineString inChapter = start.Text();
    inChapter.KeepFirst(inChapter.View().find(':') + 1);
    inChapter.Append(rest);
    end.SetFromText(inChapter);
  }
}

// A verse as written; else a whole chapter (the text read with ":1" after it); else a whole book
// (the text read with " 1:1" after it).
void VerseRange::ParseSingleForm(std::string_view text) {
  start.SetFromText(text);
  if (start.IsValid()) {
    end = start;
    return;
  }
  const Versification& v = TheVersification();
  start.SetFromText(Joined(text, ":1"));
  if (start.IsValid()) {
    const BookNumber book = v.BookOf(start.Value());
    end.Set(v.LastVerseOfChapter(book, v.ChapterOf(start.Value(), book)));
    return;
  }
  start.SetFromText(Joined(text, " 1:1"));
  if (start.IsValid()) end.Set(v.LastVerseOfBook(v.BookOf(start.Value())));
}

}  // namespace vellix
