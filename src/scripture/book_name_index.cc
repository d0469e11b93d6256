// The hash index of every name a book answers to.
#include "scripture/book_name_index.h"

#include <bit>

#include "scripture/text_compare.h"

namespace vellix {

// Characters 0 to 7 fill low from its lowest byte up, and 8 to 15 fill high the same way. Unused
// bytes stay zero, so equal folded names give equal words.
bool BookNameIndex::Pack(std::string_view name, PackedName& packed) noexcept {
  if (name.size() > kMaxNameLength) return false;
  packed = PackedName{0, 0, name.size()};
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Going through unsigned char keeps a byte above 127 from being sign-extended over the bytes
    // next to it.
    const std::uint64_t byte = static_cast<unsigned char>(FoldCase(name[i]));
    if (i < 8) {
      packed.low |= byte << (8 * i);
    } else {
      packed.high |= byte << (8 * (i - 8));
    }
  }
  return true;
}

// Build must have run: it sets slotShift so that the result is below the slot count, while the
// initial shift of 64 is not a valid shift of a 64-bit value.
std::size_t BookNameIndex::FirstSlot(const PackedName& name) const noexcept {
  const std::uint64_t hash = (name.low * 0x9E3779B97F4A7C15ull) ^
                             (name.high * 0xC2B2AE3D27D4EB4Full) ^ (name.length << 59);
  return static_cast<std::size_t>((hash * 0xFF51AFD7ED558CCDull) >> slotShift);
}

void BookNameIndex::Build(const std::array<BookRecord, kBookCount>& records) {
  // Each record contributes its full name's beginnings and its short forms; four slots per name
  // keep the probe sequences short.
  std::size_t names = 0;
  // A name of 4 letters has 5 beginnings, the empty one included. Texts shared between books are
  // counted repeatedly, so this is an upper bound.
  for (const BookRecord& record : records) names += record.Form(0).size() + 1 + record.FormCount();
  // A power of two lets a mask wrap the probe and top bits pick the slot: 1000 names give 4096
  // slots and a shift of 52. At least three quarters stay empty, so every probe ends.
  const std::size_t slotCount = std::bit_ceil(names * 4);
  slots.assign(slotCount, Entry{});
  slotShift = 64 - std::countr_zero(slotCount);
  // Canonical order decides shared names, since Insert keeps the first book.
  for (int b = 0; b < kBookCount; ++b) {
    const BookRecord& record = records[static_cast<std::size_t>(b)];
    const auto book = static_cast<BookNumber>(b + 1);
    const std::string_view fullName = record.Form(0);
    for (std::size_t length = 0; length <= fullName.size(); ++length) {
      Insert(fullName.substr(0, length), book);
    }
    for (std::size_t form = 1; form <= record.FormCount(); ++form) {
      Insert(record.Form(static_cast<std::uint8_t>(form)), book);
    }
  }
}

void BookNameIndex::Insert(std::string_view name, BookNumber book) {
  PackedName packed;
  if (!Pack(name, packed)) return;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = FirstSlot(packed);; slot = (slot + 1) & mask) {
    Entry& entry = slots[slot];
    // Emptiness is judged by the book, because the empty text packs to the same zeros as an unused
    // slot's name.
    if (entry.book == kNoBook) {
      entry = {packed, book};
      return;
    }
    // A name an earlier book already answers to stays with that book.
    if (entry.name == packed) return;
  }
}

// Follows the same probe path as Insert. Entries are never removed singly, so reaching an empty
// slot proves the name is absent, and its book is already the kNoBook to return.
BookNumber BookNameIndex::Find(std::string_view trimmedName) const noexcept {
  PackedName packed;
  if (slots.empty() || !Pack(trimmedName, packed)) return kNoBook;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = FirstSlot(packed);; slot = (slot + 1) & mask) {
    const Entry& entry = slots[slot];
    if (entry.book == kNoBook || entry.name == packed) return entry.book;
  }
}

}  // namespace vellix
