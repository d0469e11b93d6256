// Unicode folding of note texts: the one rule for "ignoring case" that the substring search and the
// word index share, and the diacritics the word search may fold.
//
// A note text is bytes. A text that is valid UTF-8 is read as UTF-8; any other text is read byte
// for byte as Windows-1252 (Latin-1 with the printable characters of 0x80 to 0x9F), the usual
// encoding of texts that are not UTF-8 in this field, so "Ägypten" saved in Latin-1 is found by
// "ägypten". Nothing is ever written back: folding makes a copy, and every offset it reports is a
// byte offset into the text as stored.
//
// Case folds by Unicode's simple case folding (CaseFolding.txt, status C and S): one code point to
// one, the same mapping for every script that has case (Latin, Greek with final sigma as sigma,
// Cyrillic, Armenian, Cherokee, ...). The tables are generated at build time from Debian's
// unicode-data (cmake/unicode_tables.py), so they follow the Unicode version Debian ships, and
// nothing is loaded at run time: a library such as ICU would put some 30 MB of data into every
// process that uses this one, the many that never search among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

// Whether text is valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;

// The folded copy of a text and, per byte of the copy, the source character it came from.
struct FoldedText {
  std::string text;
  // For byte i of text: the offset in the source of the character it came from, and the offset
  // just after that character. Filled only when asked for.
  std::vector<std::uint32_t> sourceStart;
  std::vector<std::uint32_t> sourceEnd;
};

// Case folding alone, character by character (the substring search). withMap fills the source
// offsets. Throws std::bad_alloc when memory runs out.
void FoldCaseOf(std::string_view source, FoldedText& folded, bool withMap);

// What the word index holds for a text, and what a word of a query is turned into: every
// character in its canonical decomposition, case folded; with foldDiacritics the combining
// diacritical marks are left out (IsFoldedDiacritic). Decomposing always means "é" typed as one
// character and as "e" with U+0301 are the same word either way.
void WordTextOf(std::string_view source, bool foldDiacritics, FoldedText& folded, bool withMap);

// The marks folding diacritics removes: the combining diacritical marks of Latin, Greek and
// Cyrillic (U+0300-036F, U+0483-0489, the extended and supplement blocks U+1AB0-1AFF,
// U+1DC0-1DFF, U+20D0-20FF, U+FE20-FE2F), the points and cantillation marks of Hebrew
// (U+0591-05C7 but its punctuation) and the vowel marks of Arabic (U+0610-061A, U+064B-065F,
// U+0670). The vowel signs and viramas of Indic scripts (Tamil's among them) are not diacritics:
// they spell the word, and removing them would merge distinct words.
bool IsFoldedDiacritic(char32_t c) noexcept;

// Whether the word index takes c as part of a word: a letter, digit, mark or private-use
// character (the categories L*, N*, M*, Co).
bool IsWordCharacter(char32_t c) noexcept;

// The code points of a text read as above (UTF-8 when valid, else Windows-1252).
std::u32string CodePointsOf(std::string_view text);

}  // namespace vellix
