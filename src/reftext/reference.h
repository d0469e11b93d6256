// Reference: the reference text of one request, parsed once into everything the note code asks of
// it: its verse range, the key of its note and its shape.
#pragma once

#include <cstdint>
#include <string_view>

#include "reftext/note_key.h"
#include "reftext/verse_range.h"

namespace vellix {

// What kind of passage a reference names. The whole-book and whole-chapter shapes follow
// IsWholeBookText and IsWholeChapterText exactly, odd cases included: several whole books in a row
// are one whole-book shape, and "Gen 2:1-Exod 2:25" (chapter 2 to chapter 2 of another book) is a
// whole-chapter shape, since the books are not compared.
enum class ReferenceShape : std::uint8_t {
  kNone,            // names no passage and is not "Summary": key 0, no note record
  kSummary,         // "Summary" exactly: the summary record, key 0
  kSingleVerse,     // "Gen 1:1"
  kInChapter,       // "Gen 1:1-5"
  kAcrossChapters,  // "Gen 1:29-3:2"
  kAcrossBooks,     // "Gen 50:1-Exod 1:5"
  kWholeChapter,    // "Gen 2"
  kWholeBook,       // "Jude", "Gen 1:1-Exod 40:38"
};

class Reference {
 public:
  // The empty reference: shape kNone, key 0.
  Reference() = default;
  // Parses text once. The text is kept as a view, for the messages that quote it: it must outlive
  // the value.
  explicit Reference(std::string_view text);

  std::string_view Text() const noexcept { return text; }
  const VerseRange& Range() const noexcept { return range; }
  NoteKey Key() const noexcept { return key; }
  ReferenceShape Shape() const noexcept { return shape; }

  // Whether the reference addresses a note record: "Summary" exactly, or a passage. Any other text
  // has the summary record's key 0, and must not read, replace or delete it.
  bool NamesNoteRecord() const noexcept { return shape != ReferenceShape::kNone; }
  // Whether the first and the last verse lie in different books.
  bool CrossesBooks() const noexcept { return crossesBooks; }
  // Whether a new note under this reference gets range-table entries: it covers more than one verse
  // and is not one whole book or one whole chapter, whose notes are found by their exact keys. A
  // run of whole books, or a whole-chapter shape across books ("Gen 2:1-Exod 2:25"), has no such
  // key that any lookup asks for, so it gets the entries of any other range across books.
  bool NeedsRangeEntries() const noexcept {
    return shape == ReferenceShape::kInChapter || shape == ReferenceShape::kAcrossChapters ||
           shape == ReferenceShape::kAcrossBooks || crossesBooks;
  }

 private:
  std::string_view text;
  VerseRange range;
  NoteKey key = kSummaryKey;
  ReferenceShape shape = ReferenceShape::kNone;
  bool crossesBooks = false;
};

}  // namespace vellix
