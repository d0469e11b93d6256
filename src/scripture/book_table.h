// BookTable: the records of the 66 books, built at load from their packed name texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scripture/book_name_index.h"
#include "scripture/book_record.h"
#include "scripture/scripture_limits.h"

namespace vellix {

class BookTable {
 public:
  // Builds the 66 records, Genesis first, each from its packed text.
  BookTable();
  BookTable(const BookTable&) = delete;
  BookTable& operator=(const BookTable&) = delete;

  // The record of a book 1..66.
  const BookRecord& Record(BookNumber book) const { return records[book - 1u]; }
  // Form `form` of the book's name; the empty text for a book outside 1..66. Views live as long as
  // the table, that is until unload.
  std::string_view BookName(BookNumber book, std::uint8_t form) const;
  // The book's name chosen for a width (BookRecord::FormForWidth); empty for a book outside 1..66.
  std::string_view BookNameForWidth(BookNumber book, std::uint8_t width) const;
  // The first book, in canonical order, whose record matches the text; 0 when none does. The empty
  // text, or one of blanks only, names Genesis. Sets the case mode to ignore case, as every name
  // comparison does.
  BookNumber BookFromName(std::string_view text) const noexcept;

 private:
  std::array<BookRecord, kBookCount> records;
  BookNameIndex nameIndex;
};

// The library's one book table, built at load before the Versification.
const BookTable& TheBookTable() noexcept;

}  // namespace vellix
