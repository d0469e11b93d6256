// The grammar of a word query: words between blanks; "a phrase"; a word or phrase ending in * is a
// prefix; -word or NOT word excludes.
#include "lookup/word_query.h"

#include <algorithm>
#include <vector>

#include "notefile/failure_report.h"
#include "scripture/text_fold.h"

namespace vellix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One word or phrase: its text as typed, whether it is a prefix, whether it is excluded.
struct Term {
  std::string_view text;
  bool prefix = false;
  bool excluded = false;
};

// The FTS5 string of a term: its folded text quoted, " *" after a prefix.
std::string Quoted(std::string_view folded, bool prefix) {
  std::string out = "\"";
  for (const char c : folded) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  if (prefix) out += " *";
  return out;
}

bool HoldsWordCharacter(std::string_view text) {
  const std::u32string points = CodePointsOf(text);
  return std::any_of(points.begin(), points.end(), IsWordCharacter);
}

}  // namespace

bool TranslateWordQuery(std::string_view text, bool anyWord, bool foldDiacritics,
                        std::string& query, std::string& why) {
  const std::string named = "The word search " + QuotedForMessage(text);
  std::vector<Term> terms;
  bool excludeNext = false;
  for (std::size_t at = 0; at < text.size();) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    Term term;
    term.excluded = excludeNext;
    excludeNext = false;
    if (text[at] == '-' && at + 1 < text.size() && !IsBlank(text[at + 1])) {
      term.excluded = true;
      ++at;
    }
    std::size_t end = at;
    if (text[at] == '"') {
      end = text.find('"', at + 1);
      if (end == std::string_view::npos) {
        why = named + " has a quote that is not closed: a phrase is written \"like this\".";
        return false;
      }
      term.text = text.substr(at + 1, end - at - 1);
      ++end;
      // "in the beg"* and "in the beg*" are both a phrase ending in a prefix.
      if (end < text.size() && text[end] == '*') {
        term.prefix = true;
        ++end;
      }
    } else {
      while (end < text.size() && !IsBlank(text[end]) && text[end] != '"') ++end;
      term.text = text.substr(at, end - at);
      if (term.text == "NOT") {
        excludeNext = true;
        at = end;
        continue;
      }
    }
    at = end;
    while (!term.text.empty() && term.text.back() == '*') {
      term.prefix = true;
      term.text.remove_suffix(1);
    }
    if (term.text.find('*') != std::string_view::npos || (term.prefix && term.text.empty())) {
      why = named + " has a * that does not end a word: a prefix is written work*.";
      return false;
    }
    terms.push_back(term);
  }
  if (excludeNext) {
    why = named + " ends in NOT: NOT is followed by the word it excludes.";
    return false;
  }
  std::string included;
  std::string excluded;
  FoldedText folded;
  for (const Term& term : terms) {
    WordTextOf(term.text, foldDiacritics, folded, false);
    if (!HoldsWordCharacter(folded.text)) {
      why = named + " has " + QuotedForMessage(term.text) + ", which holds no letter or digit.";
      return false;
    }
    std::string& into = term.excluded ? excluded : included;
    if (term.excluded) {
      into += " NOT ";
    } else if (!into.empty()) {
      into += anyWord ? " OR " : " AND ";
    }
    into += Quoted(folded.text, term.prefix);
  }
  if (terms.empty()) {
    why = named + " holds no word.";
    return false;
  }
  if (included.empty()) {
    why = named + " excludes words only: it needs a word to find.";
    return false;
  }
  query = excluded.empty() ? included : "(" + included + ")" + excluded;
  return true;
}

}  // namespace vellix
