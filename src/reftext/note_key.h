// Note keys: the 32-bit key a note is stored under, made from the first and last verse of its
// passage, and the tests on reference text that saving a note needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scripture/inline_string.h"
#include "scripture/scripture_limits.h"

namespace vellix {

class VerseDecoder;
class VerseRange;

// The key a note is stored under. Low 16 bits: the first VerseIndex of the passage; high 16 bits:
// the last. 0 is the key of the summary record, and also what a reference that names no passage
// gives. It converts to and from its 32 bits freely, since the index library stores and scans
// those; First() and Last() take it apart, so no caller does that by hand.
class NoteKey {
 public:
  constexpr NoteKey() noexcept = default;
  constexpr NoteKey(std::uint32_t bits) noexcept : bits(bits) {}      // NOLINT: the stored value
  constexpr operator std::uint32_t() const noexcept { return bits; }  // NOLINT: likewise

  // The first and the last verse; another program may store halves that are no verses, or a
  // first after the last (NamesPassage tells).
  constexpr VerseIndex First() const noexcept { return static_cast<VerseIndex>(bits & 0xFFFF); }
  constexpr VerseIndex Last() const noexcept { return static_cast<VerseIndex>(bits >> 16); }

 private:
  std::uint32_t bits = 0;
};
static_assert(sizeof(NoteKey) == sizeof(std::uint32_t), "a key is its 32 bits");

inline constexpr NoteKey kSummaryKey = 0;
inline constexpr std::string_view kSummaryReference = "Summary";

// The key of the passage first to last.
constexpr NoteKey NoteKeyOf(VerseIndex first, VerseIndex last) noexcept {
  return static_cast<std::uint32_t>(last) << 16 | first;
}
// The key of a parsed range; 0 for the empty range.
NoteKey NoteKeyOf(const VerseRange& range) noexcept;
// Whether the key names a passage as every save stores one: both halves valid verses, the first
// at or before the last. Another program can store other keys; they name no verses.
bool NamesPassage(NoteKey key) noexcept;

// "Summary" exactly (case included) gives 0; otherwise the key of the parsed range, 0 when the text
// names no passage.
NoteKey NoteKeyFromText(std::string_view ref);
// The key's reference text, at most 20 characters: "Summary" for 0, " 0" for a key whose halves do
// not form a range. Returns a static buffer that stays valid until the next call.
const char* NoteKeyToText(NoteKey key);

// The whole reference of the passage a key names ("Genesis 1:29-3:2"), never cut; the
// InlineString form allocates nothing for a reference of ordinary length.
InlineString FullReferenceText(NoteKey key);
// Appends that text to text, decoding through decoder: many keys printed in Bible order decode
// fast.
void AppendFullReference(InlineString& text, NoteKey key, VerseDecoder& decoder);
std::string FullReference(NoteKey key);

// First and last verse of the parsed range; 0 when the text names no passage.
VerseIndex RangeStartOfText(std::string_view ref);
VerseIndex RangeEndOfText(std::string_view ref);
// From the first verse of a book to the last verse of a book (the same or a later one). True also
// for a text that names no passage.
bool IsWholeBookText(std::string_view ref);
bool IsWholeBooks(const VerseRange& range) noexcept;
// From the first verse of a chapter to the last verse of a chapter of the same number (the books
// are not compared). True also for a text that names no passage.
bool IsWholeChapterText(std::string_view ref);
bool IsWholeChapter(const VerseRange& range) noexcept;

}  // namespace vellix

// A key hashes as its 32 bits.
template <>
struct std::hash<vellix::NoteKey> {
  std::size_t operator()(vellix::NoteKey key) const noexcept {
    return std::hash<std::uint32_t>()(key);
  }
};
