// BookNameIndex: answers "which book does this name stand for" with one hash lookup instead of
// trying up to 66 records in turn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scripture/book_record.h"
#include "scripture/scripture_limits.h"

namespace vellix {

// How it works: every text that some record Matches is a short form of it or a beginning of its
// full name (the empty text included), compared without regard to case. The index holds each such
// text once, case-folded, with the first book in canonical order that matches it, so a lookup gives
// exactly the book a scan of the records from Genesis on would give. Only ASCII letters fold, as in
// the comparisons of the records.
class BookNameIndex {
 public:
  // Built from the records of books 1..66, in that order.
  void Build(const std::array<BookRecord, kBookCount>& records);
  // The first book whose record matches the text (already trimmed), or 0.
  BookNumber Find(std::string_view trimmedName) const noexcept;

 private:
  struct Entry {
    std::string foldedName;
    BookNumber book;
  };
  static std::uint32_t Hash(std::string_view name) noexcept;  // over the case-folded bytes
  void Insert(std::string_view name, BookNumber book);

  std::vector<Entry> entries;
  std::vector<std::uint16_t> slots;  // open addressing; entry number + 1, 0 for an empty slot
  std::size_t longestName = 0;
};

}  // namespace vellix
