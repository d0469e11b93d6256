// BookNameIndex: answers "which book does this name stand for" with one hash lookup instead of
// trying up to 66 records in turn.
#pragma once

#include <array>
#include <cstdint>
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
//
// A name is kept packed: its folded bytes in two 64-bit words and its length, so hashing and
// comparing a name cost a few word operations. The packed texts give every name at most 15
// characters; a record name longer than kMaxNameLength would be left out of the index, which the
// tests rule out by comparing every lookup with a scan of the records.
class BookNameIndex {
 public:
  static constexpr std::size_t kMaxNameLength = 16;

  // Built from the records of books 1..66, in that order.
  void Build(const std::array<BookRecord, kBookCount>& records);
  // The first book whose record matches the text (already trimmed), or 0.
  BookNumber Find(std::string_view trimmedName) const noexcept;

 private:
  struct PackedName {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t length = 0;
    bool operator==(const PackedName&) const = default;
  };
  struct Entry {
    PackedName name;
    BookNumber book = kNoBook;
  };

  // False for a name longer than kMaxNameLength, which no book answers to.
  static bool Pack(std::string_view name, PackedName& packed) noexcept;
  std::size_t FirstSlot(const PackedName& name) const noexcept;
  void Insert(std::string_view name, BookNumber book);

  std::vector<Entry> slots;  // open addressing; an empty slot has book 0
  int slotShift = 64;        // the hash's top bits pick the slot
};

}  // namespace vellix
