// The hash index of every name a book answers to.
#include "scripture/book_name_index.h"

#include <bit>

#include "scripture/text_compare.h"

namespace vellix {
namespace {

bool FoldedEquals(std::string_view folded, std::string_view text) noexcept {
  if (folded.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (folded[i] != FoldCase(text[i])) return false;
  }
  return true;
}

}  // namespace

std::uint32_t BookNameIndex::Hash(std::string_view name) noexcept {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : name) {
    hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
  }
  return hash;
}

void BookNameIndex::Build(const std::array<BookRecord, kBookCount>& records) {
  entries.clear();
  // Each record contributes its full name's beginnings and its short forms; four slots per entry
  // keep the probe sequences short.
  std::size_t names = 0;
  for (const BookRecord& record : records) names += record.Form(0).size() + 1 + record.FormCount();
  slots.assign(std::bit_ceil(names * 4), 0);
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
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
    if (slots[slot] == 0) {
      std::string folded(name);
      for (char& c : folded) c = FoldCase(c);
      entries.push_back({std::move(folded), book});
      slots[slot] = static_cast<std::uint16_t>(entries.size());
      if (name.size() > longestName) longestName = name.size();
      return;
    }
    // A name an earlier book already answers to stays with that book.
    if (FoldedEquals(entries[slots[slot] - 1].foldedName, name)) return;
  }
}

BookNumber BookNameIndex::Find(std::string_view trimmedName) const noexcept {
  if (trimmedName.size() > longestName || slots.empty()) return kNoBook;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = Hash(trimmedName) & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& entry = entries[slots[slot] - 1];
    if (FoldedEquals(entry.foldedName, trimmedName)) return entry.book;
  }
  return kNoBook;
}

}  // namespace vellix
