// Printing a verse range in its shortest shape, fitted to a width.
#include "reftext/verse_range.h"
#include "scripture/book_table.h"
#include "scripture/verse_decoder.h"
#include "scripture/versification.h"

namespace vellix {

// The shapes: one verse "Genesis 1:1"; a whole book "Genesis"; a whole chapter "Genesis 2"; a
// span in one chapter "Genesis 1:1-5"; in one book "Genesis 1:1-2:3" (in a book of one chapter the
// end keeps its chapter: "Jude 1:3-1:5"); across books "Genesis 50:1 - Exodus 1:5". Only the
// leading book name is ever shortened to fit.
InlineString VerseRange::ToText(std::uint8_t width) const {
  VerseDecoder decoder;
  return ToText(width, decoder);
}

InlineString VerseRange::ToText(std::uint8_t width, VerseDecoder& decoder) const {
  InlineString text;
  AppendText(text, decoder);
  if (text.size() > width) {
    const BookTable& books = TheBookTable();
    const BookNumber book = TheVersification().BookOf(start.Value());
    text.RemoveFirst(books.BookName(book, 0).size());
    int nameWidth = static_cast<int>(width) - static_cast<int>(text.size());
    if (nameWidth < 1) nameWidth = 1;
    InlineString fitted(books.BookNameForWidth(book, static_cast<std::uint8_t>(nameWidth)));
    fitted.Append(text);
    text = std::move(fitted);
  }
  return text;
}

void VerseRange::AppendText(InlineString& text, VerseDecoder& decoder) const {
  const Versification& v = TheVersification();
  const BookTable& books = TheBookTable();
  // Each end is decoded once; a verse that is not valid decodes to book 0 and prints as " 0".
  const VerseTriple first = decoder.Decode(start.Value());
  const BookNumber book = first.book;
  const std::string_view name = books.BookName(book, 0);
  text.Append(name);
  if (start.Value() == end.Value()) {
    Versification::AppendChapterVerse(text.Append(' '), first.chapter, first.verse);
    return;
  }
  const VerseTriple last = decoder.Decode(end.Value());
  if (book != last.book) {
    Versification::AppendChapterVerse(text.Append(' '), first.chapter, first.verse);
    text.Append(" - ").Append(books.BookName(last.book, 0)).Append(' ');
    Versification::AppendChapterVerse(text, last.chapter, last.verse);
    return;
  }
  const unsigned bookVerses = v.LastVerseOfBook(book) - v.LastVerseOfBook(book - 1);
  if (first.chapter == 1 && first.verse == 1 && VerseCount() == bookVerses) return;
  if (first.verse == 1 && VerseCount() == v.VersesInChapter(book, first.chapter)) {
    text.Append(' ').AppendNumber(first.chapter);
    return;
  }
  Versification::AppendChapterVerse(text.Append(' '), first.chapter, first.verse);
  text.Append('-');
  if (last.chapter == first.chapter && v.ChaptersInBook(book) > 1) {
    text.AppendNumber(last.verse);
  } else {
    Versification::AppendChapterVerse(text, last.chapter, last.verse);
  }
}

}  // namespace vellix
