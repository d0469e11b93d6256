/*
 * Finds references in a command's words and reports how they were read. LeadingReference does the
 * search: it joins runs of words, longest first, and takes the first that ReadReference accepts.
 * ReadReferenceWords repeats it over all the words and uses ContinuesReference to refuse a
 * reference that stops short of a number belonging to it; ReadPassageThenWords takes one passage
 * and hands back the words left over. Messages go to the stream the caller passes, with
 * ReferenceRefusal giving the reason for a failure and ShowReading telling of a reading that
 * differs from what was typed.
 */
#include "commands/reference_argument.h"

#include <algorithm>

#include "passages/library_text.h"
#include "passages/reference_spelling.h"
#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

// Joins the half-open range from up to but not including to, with a blank before every word but
// the first; an empty range gives an empty string.
std::string Joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t i = from; i < to; ++i) joined += (i == from ? "" : " ") + words[i];
  return joined;
}

}  // namespace

std::optional<TypedReference> LeadingReference(const std::vector<std::string>& words,
                                               std::size_t from, std::size_t keep) {
  // The first test must come first: the sizes are unsigned, so from beyond the end would wrap the
  // subtraction. Past both tests, words.size() - keep is greater than from, so at least one word
  // can be tried.
  if (from >= words.size() || words.size() - from <= keep) return std::nullopt;
  std::size_t last = std::min(words.size() - keep, from + kMostReferenceWords);
  // An empty word (an empty TEXT, '') is no part of a reference.
  for (std::size_t at = from; at < last; ++at) {
    // Lowering last to at also ends this loop. A blank word at from leaves last equal to from, so
    // no run is tried and the result is nullopt.
    if (words[at].find_first_not_of(" \t") == std::string::npos) last = at;
  }
  // Longest first, so that a short run does not win over the fuller one. For Rom, 8, faith with
  // keep 1, last is 2 and "Rom 8" is tried before "Rom"; with keep 0, "Rom 8 faith" is tried
  // before both.
  for (std::size_t to = last; to > from; --to) {
    TypedReference reference{Joined(words, from, to), to - from, {}};
    reference.reading = ReadReference(reference.typed);
    if (reference.reading.problem.empty()) return reference;
  }
  return std::nullopt;
}

std::string ReferenceRefusal(const std::vector<std::string>& words, std::size_t from) {
  if (from >= words.size()) return "no reference is given";
  // The words after the first that were surely meant as part of it: numbers ("1 Cor 133", "Rom
  // 8:28ff"), and a book's name after its ordinal ("1 Cro 13").
  const auto startsWithDigit = [](const std::string& word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
  };
  const bool ordinal = words[from] == "1" || words[from] == "2" || words[from] == "3" ||
                       words[from] == "I" || words[from] == "II" || words[from] == "III";
  // For 1, Cro, 13 the ordinal takes to from 1 to 2, the digit of 13 takes it to 3, and the reason
  // is given for "1 Cro 13" rather than for "1".
  std::size_t to = from + 1;
  if (ordinal && to < words.size()) ++to;
  while (to < words.size() && to - from < kMostReferenceWords && startsWithDigit(words[to])) ++to;
  const std::string typed = Joined(words, from, to);
  return ReferenceProblemText(typed, ReadReference(typed));
}

bool ContinuesReference(const std::vector<std::string>& words, std::size_t at) {
  // The caller passes the position after a reference, which may be the end of words, so the bounds
  // and the empty word are tested before the first character is read.
  if (at >= words.size() || words[at].empty() || words[at][0] < '0' || words[at][0] > '9') {
    return false;
  }
  // A number that begins a reference is no continuation: in 1, Cor, 13, 2, Cor, 1 the second 2
  // starts "2 Cor 1", so "1 Cor 13" may end before it.
  return !LeadingReference(words, at);
}

void ShowReading(const char* command, const TypedReference& reference, bool forNote,
                 std::ostream& err) {
  const ReferenceReading& reading = reference.reading;
  // Silent for a reference typed as one word and read as it stands; two or more joined words are
  // enough to show the reading.
  if (!reading.rewritten && reference.words < 2 && !reading.comma && !reading.letter) return;
  err << "vellix " << command << ": " << RewrittenText(reference.typed, reading);
  if (reading.comma) {
    err << ", a range (a \",\" between verses reads as \"-\"); for the verses alone "
        << (forNote ? "give a note on each" : "give them as a list, such as \"1:1; 1:3\"");
  }
  if (reading.letter) err << ", the whole verse (a verse's letter is read as the verse)";
  err << '\n';
}

std::optional<std::vector<TypedReference>> ReadReferenceWords(const char* command,
                                                              const std::vector<std::string>& words,
                                                              std::ostream& err) {
  // No words at all give an empty vector, not nullopt.
  std::vector<TypedReference> references;
  for (std::size_t at = 0; at < words.size();) {
    std::optional<TypedReference> reference = LeadingReference(words, at);
    // at + reference->words is the first word not taken. For 1, Cor, 133 the reading may stop at
    // "1 Cor"; 133 then continues it, and the refusal starts again from at to name all three
    // words.
    if (!reference || ContinuesReference(words, at + reference->words)) {
      err << "vellix " << command << ": " << ReferenceRefusal(words, at) << '\n';
      return std::nullopt;
    }
    ShowReading(command, *reference, false, err);
    at += reference->words;
    references.push_back(std::move(*reference));
  }
  return references;
}

std::optional<Passage> PassageOfReference(const char* command, const TypedReference& reference,
                                          const VerseNumbering& numbering, std::ostream& err,
                                          ExitStatus* status) {
  *status = ExitStatus::kNothingFound;
  const std::vector<std::string>& passages = reference.reading.passages;
  // The status is set before anything is known to be wrong and stays so on success, so a caller
  // may read *status only when the result is nullopt.
  if (passages.size() != 1) {
    err << "vellix " << command << ": " << QuotedText(reference.typed) << " is a list; give one\n";
    *status = ExitStatus::kUsage;
    return std::nullopt;
  }
  std::optional<Passage> passage = LookUpPassage(passages.front(), kFullWidth, numbering);
  if (!passage) {
    err << "vellix " << command << ": " << QuotedText(reference.typed) << " names no passage\n";
  }
  return passage;
}

std::optional<Passage> ReadPassageThenWords(const char* command, const std::string& value,
                                            const std::vector<std::string>& words, std::size_t keep,
                                            const VerseNumbering& numbering, std::ostream& err,
                                            ExitStatus* status, std::vector<std::string>* rest) {
  // The option's value is put in front of the words so that both are searched as one sequence and
  // positions in all count from the value.
  std::vector<std::string> all{value};
  all.insert(all.end(), words.begin(), words.end());
  std::optional<TypedReference> reference = LeadingReference(all, 0, keep);
  // The second try ignores keep, so *rest can come back with fewer than keep words, and the caller
  // has to check its size.
  if (!reference) reference = LeadingReference(all, 0);  // too few words left: say so after
  if (!reference) {
    *status = ExitStatus::kNothingFound;
    err << "vellix " << command << ": " << ReferenceRefusal(all, 0) << '\n';
    return std::nullopt;
  }
  ShowReading(command, *reference, false, err);
  // *rest is replaced, not added to, and is filled before the lookup, so it is set even when
  // PassageOfReference then returns nullopt. On a refusal above it is left untouched.
  rest->assign(all.begin() + static_cast<std::ptrdiff_t>(reference->words), all.end());
  return PassageOfReference(command, *reference, numbering, err, status);
}

}  // namespace vellix::cli
