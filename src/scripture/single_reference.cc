// The text of one verse reference, printed and read back.
#include "scripture/book_table.h"
#include "scripture/number_reading.h"
#include "scripture/versification.h"

namespace vellix {

InlineString Versification::ChapterVerseText(ChapterNumber chapter, VerseNumber verse) const {
  InlineString text;
  AppendChapterVerse(text, chapter, verse);
  return text;
}

void Versification::AppendChapterVerse(InlineString& text, ChapterNumber chapter,
                                       VerseNumber verse) {
  if (chapter != 0) text.AppendNumber(chapter).Append(':');
  text.AppendNumber(verse);
}

InlineString Versification::ReferenceText(BookNumber book, ChapterNumber chapter,
                                          VerseNumber verse) const {
  InlineString text(TheBookTable().BookName(book, 0));
  AppendChapterVerse(text.Append(' '), chapter, verse);
  return text;
}

InlineString Versification::ReferenceText(VerseIndex index) const {
  const VerseTriple verse = Decode(index);
  return ReferenceText(verse.book, verse.chapter, verse.verse);
}

InlineString Versification::ReferenceTextForWidth(BookNumber book, ChapterNumber chapter,
                                                  VerseNumber verse, std::uint8_t width) const {
  const InlineString chapterVerse = ChapterVerseText(chapter, verse);
  int nameWidth = static_cast<int>(width) - static_cast<int>(chapterVerse.size()) - 1;
  if (nameWidth < 1) nameWidth = 1;
  InlineString text(TheBookTable().BookNameForWidth(book, static_cast<std::uint8_t>(nameWidth)));
  text.Append(' ').Append(chapterVerse);
  return text;
}

InlineString Versification::ReferenceTextForWidth(VerseIndex index, std::uint8_t width) const {
  if (!IsValidVerse(index)) return InlineString();
  const VerseTriple verse = Decode(index);
  return ReferenceTextForWidth(verse.book, verse.chapter, verse.verse, width);
}

// The book name is everything before the last blank (after trailing blanks are dropped); what
// follows is "chapter:verse", or a bare verse number for a book of one chapter. Numbers keep only
// their low 8 bits, so "Ps 119:432" names Psalm 119:176.
VerseIndex Versification::ParseReference(std::string_view text) const noexcept {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return kNoVerse;
  const std::size_t lastBlank = text.rfind(' ');
  if (lastBlank == std::string_view::npos) return kNoVerse;
  const BookNumber book = TheBookTable().BookFromName(text.substr(0, lastBlank));
  if (!IsValidBook(book)) return kNoVerse;
  const std::string_view rest = text.substr(lastBlank + 1);
  ChapterNumber chapter = kNoChapter;
  VerseNumber verse = 0;
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) {
    if (ChaptersInBook(book) != 1) return kNoVerse;  // a whole chapter, which is not one verse
    chapter = 1;
    verse = static_cast<VerseNumber>(ReadNumber(rest));
  } else {
    chapter = static_cast<ChapterNumber>(ReadNumber(rest.substr(0, colon)));
    verse = static_cast<VerseNumber>(ReadNumber(rest.substr(colon + 1)));
  }
  return VerseIndexOf(book, chapter, verse);
}

}  // namespace vellix
