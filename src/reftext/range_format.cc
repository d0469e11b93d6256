// Printing a verse range in its shortest shape, fitted to a width.
#include "reftext/verse_range.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {

// The shapes: one verse "Genesis 1:1"; a whole book "Genesis"; a whole chapter "Genesis 2"; a
// span in one chapter "Genesis 1:1-5"; in one book "Genesis 1:1-2:3" (in a book of one chapter the
// end keeps its chapter: "Jude 1:3-1:5"); across books "Genesis 50:1 - Exodus 1:5". Only the
// leading book name is ever shortened to fit.
InlineString VerseRange::ToText(std::uint8_t width) const {
  const Versification& v = TheVersification();
  const BookTable& books = TheBookTable();
  // Each end is decoded once; a verse that is not valid decodes to book 0 and prints as " 0".
  const VerseTriple first = v.Decode(start.Value());
  const BookNumber book = first.book;
  InlineString text = v.ReferenceText(first.book, first.chapter, first.verse);
  if (start.Value() != end.Value()) {
    const VerseTriple last = v.Decode(end.Value());
    if (book != last.book) {
      text.Append(" - ").Append(v.ReferenceText(last.book, last.chapter, last.verse));
    } else {
      const unsigned bookVerses = v.LastVerseOfBook(book) - v.LastVerseOfBook(book - 1);
      if (first.chapter == 1 && first.verse == 1 && VerseCount() == bookVerses) {
        text = InlineString(books.BookName(book, 0));
      } else if (first.verse == 1 && VerseCount() == v.VersesInChapter(book, first.chapter)) {
        text.KeepFirst(text.View().rfind(':'));
      } else {
        const InlineString endText = v.ChapterVerseText(last.chapter, last.verse);
        std::string_view tail = endText.View();
        if (last.chapter == first.chapter && v.ChaptersInBook(book) > 1) {
          tail = tail.substr(tail.rfind(':') + 1);
        }
        text.Append('-').Append(tail);
      }
    }
  }
  if (text.size() > width) {
    text.RemoveFirst(books.BookName(book, 0).size());
    int nameWidth = static_cast<int>(width) - static_cast<int>(text.size());
    if (nameWidth < 1) nameWidth = 1;
    InlineString fitted(books.BookNameForWidth(book, static_cast<std::uint8_t>(nameWidth)));
    fitted.Append(text);
    text = std::move(fitted);
  }
  return text;
}

}  // namespace vellix
