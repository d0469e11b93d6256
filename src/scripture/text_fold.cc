// Folding with the tables cmake/unicode_tables.py writes from Debian's unicode-data at build time.
#include "scripture/text_fold.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace vellix {
namespace {

struct CaseFold {
  char32_t from;
  char32_t to;
};
struct Decomposition {
  char32_t code;
  std::uint16_t at;  // into kDecompositionParts
  std::uint8_t length;
};
struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "unicode_tables.inc"

// The entry of a sorted table for c, or null.
template <typename Entry, std::size_t N, typename Key>
const Entry* Find(const Entry (&table)[N], char32_t c, Key key) {
  const Entry* at = std::lower_bound(std::begin(table), std::end(table), c,
                                     [&](const Entry& e, char32_t v) { return key(e) < v; });
  return at != std::end(table) && key(*at) == c ? at : nullptr;
}

// Windows-1252 0x80 to 0x9F; the five bytes it leaves undefined read as the C1 controls of the same
// value, as Latin-1 has them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252(unsigned char byte) noexcept {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// The length of the UTF-8 sequence at text[at] and its code point; 0 when it is not valid.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t FoldedCase(char32_t c) noexcept {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  const CaseFold* fold = Find(kCaseFolding, c, [](const CaseFold& e) { return e.from; });
  return fold == nullptr ? c : fold->to;
}

// Calls each(c, start, end) for every character of source, read as the header says. Given a run
// handler (not nullptr), a run of ASCII bytes goes to run(at) instead, which returns the offset
// after the run.
template <typename Each, typename Run>
void ForEachCharacter(std::string_view source, Each each, Run run) {
  const bool utf8 = IsValidUtf8(source);
  for (std::size_t at = 0; at < source.size();) {
    if constexpr (!std::is_same_v<Run, std::nullptr_t>) {
      if (static_cast<unsigned char>(source[at]) < 0x80) {
        at = run(at);
        continue;
      }
    }
    char32_t c = 0;
    std::size_t length = 1;
    if (utf8) {
      length = DecodeUtf8(source, at, c);
    } else {
      c = Windows1252(static_cast<unsigned char>(source[at]));
    }
    each(c, at, at + length);
    at += length;
  }
}

// Appends c to folded, each byte mapped to [start, end) of the source when withMap.
void Append(FoldedText& folded, char32_t c, std::size_t start, std::size_t end, bool withMap) {
  const std::size_t before = folded.text.size();
  AppendUtf8(folded.text, c);
  if (!withMap) return;
  for (std::size_t i = before; i < folded.text.size(); ++i) {
    folded.sourceStart.push_back(static_cast<std::uint32_t>(start));
    folded.sourceEnd.push_back(static_cast<std::uint32_t>(end));
  }
}

// Folds the run of ASCII bytes of source from `at` on (the same characters in UTF-8 and in
// Windows-1252, none of them decomposing: case folding is A-Z to a-z) in one pass, the bulk of
// most texts; the offset after the run.
std::size_t FoldAsciiRun(std::string_view source, std::size_t at, FoldedText& folded,
                         bool withMap) {
  std::size_t end = at;
  while (end < source.size() && static_cast<unsigned char>(source[end]) < 0x80) ++end;
  const std::size_t before = folded.text.size();
  folded.text.resize(before + (end - at));
  for (std::size_t i = at; i < end; ++i) {
    const char c = source[i];
    folded.text[before + (i - at)] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
  }
  if (withMap) {
    const std::size_t mapped = folded.sourceStart.size();
    folded.sourceStart.resize(mapped + (end - at));
    folded.sourceEnd.resize(mapped + (end - at));
    for (std::size_t i = at; i < end; ++i) {
      folded.sourceStart[mapped + (i - at)] = static_cast<std::uint32_t>(i);
      folded.sourceEnd[mapped + (i - at)] = static_cast<std::uint32_t>(i + 1);
    }
  }
  return end;
}

// Calls fold(c, start, end) for every character of source that is not ASCII, folding the ASCII
// runs between them with FoldAsciiRun.
template <typename Fold>
void FoldEachCharacter(std::string_view source, FoldedText& folded, bool withMap, Fold fold) {
  ForEachCharacter(source, fold,
                   [&](std::size_t at) { return FoldAsciiRun(source, at, folded, withMap); });
}

void Clear(FoldedText& folded, std::size_t reserve, bool withMap) {
  folded.text.clear();
  folded.sourceStart.clear();
  folded.sourceEnd.clear();
  folded.text.reserve(reserve);
  if (withMap) {
    folded.sourceStart.reserve(reserve);
    folded.sourceEnd.reserve(reserve);
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, at, c);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void FoldCaseOf(std::string_view source, FoldedText& folded, bool withMap) {
  Clear(folded, source.size(), withMap);
  FoldEachCharacter(source, folded, withMap, [&](char32_t c, std::size_t start, std::size_t end) {
    Append(folded, FoldedCase(c), start, end, withMap);
  });
}

void WordTextOf(std::string_view source, bool foldDiacritics, FoldedText& folded, bool withMap) {
  Clear(folded, source.size(), withMap);
  const auto take = [&](char32_t c, std::size_t start, std::size_t end) {
    if (!foldDiacritics || !IsFoldedDiacritic(c))
      Append(folded, FoldedCase(c), start, end, withMap);
  };
  FoldEachCharacter(source, folded, withMap, [&](char32_t c, std::size_t start, std::size_t end) {
    // Below U+00C0 no character decomposes.
    const Decomposition* parts =
        c < 0xC0 ? nullptr
                 : Find(kDecompositions, c, [](const Decomposition& e) { return e.code; });
    if (parts == nullptr) {
      take(c, start, end);
      return;
    }
    for (std::size_t i = 0; i < parts->length; ++i) {
      take(kDecompositionParts[parts->at + i], start, end);
    }
  });
}

bool IsFoldedDiacritic(char32_t c) noexcept {
  if (c < 0x300) return false;
  if (c >= 0x591 && c <= 0x5C7) {
    // Hebrew punctuation among the points: maqaf, paseq, sof pasuq, nun hafukha.
    return c != 0x5BE && c != 0x5C0 && c != 0x5C3 && c != 0x5C6;
  }
  return (c <= 0x36F) || (c >= 0x483 && c <= 0x489) || (c >= 0x610 && c <= 0x61A) ||
         (c >= 0x64B && c <= 0x65F) || c == 0x670 || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

bool IsWordCharacter(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  const CodeRange* at =
      std::upper_bound(std::begin(kWordRanges), std::end(kWordRanges), c,
                       [](char32_t v, const CodeRange& r) { return v < r.first; });
  return at != std::begin(kWordRanges) && c <= (at - 1)->last;
}

std::u32string CodePointsOf(std::string_view text) {
  std::u32string points;
  ForEachCharacter(
      text, [&](char32_t c, std::size_t, std::size_t) { points += c; }, nullptr);
  return points;
}

}  // namespace vellix
