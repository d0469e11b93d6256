// Printing a verse range in its shortest shape, fitted to a width.
#include "reftext/verse_range.h"
#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

// The book of a verse, 0 when the verse is not valid.
BookNumber BookOfValue(const VerseValue& verse) {
  return verse.IsValid() ? TheVersification().BookOf(verse.Value()) : kNoBook;
}

}  // namespace

// The shapes: one verse "Genesis 1:1"; a whole book "Genesis"; a whole chapter "Genesis 2"; a
// span in one chapter "Genesis 1:1-5"; in one book "Genesis 1:1-2:3" (in a book of one chapter the
// end keeps its chapter: "Jude 1:3-1:5"); across books "Genesis 50:1 - Exodus 1:5". Only the
// leading book name is ever shortened to fit.
InlineString VerseRange::ToText(std::uint8_t width) const {
  const Versification& v = TheVersification();
  const BookTable& books = TheBookTable();
  InlineString text = start.Text();
  const BookNumber book = BookOfValue(start);
  if (start.Value() != end.Value()) {
    if (book != BookOfValue(end)) {
      text.Append(" - ").Append(end.Text());
    } else {
      const ChapterNumber chapter = v.ChapterOf(start.Value(), book);
      const VerseNumber verse = v.VerseOf(start.Value());
      const unsigned bookVerses = v.LastVerseOfBook(book) - v.LastVerseOfBook(book - 1);
      if (chapter == 1 && verse == 1 && VerseCount() == bookVerses) {
        text = InlineString(books.BookName(book, 0));
      } else if (verse == 1 && VerseCount() == v.VersesInChapter(book, chapter)) {
        text.KeepFirst(text.View().rfind(':'));
      } else {
        const InlineString endText = end.Text();
        std::string_view tail = endText.View().substr(endText.View().rfind(' ') + 1);
        if (v.ChapterOf(end.Value(), book) == chapter && v.ChaptersInBook(book) > 1) {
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
