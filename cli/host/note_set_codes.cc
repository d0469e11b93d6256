/*
 * Checks, rewrites and matches the codes of note sets, and words the messages about codes that
 * fail. The functions keep no state: the matching ones work on a list of summaries the caller has
 * read, and rely on its reachable flag to mark the one set that requests find under a code.
 * OpenSetCode turns what a user typed into such a code, and on failure builds its message from
 * UnknownCodeText, the nearest spelling and LockedSetsText. WarnOfSharedCodes pairs each set from
 * SetsBehindTheirCode with the one SetNamesByCode gives for the same code.
 */
#include "host/note_set_codes.h"

#include <algorithm>

#include "host/note_address.h"
#include "text/quoted_text.h"
#include "text/spelling_distance.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Plain ranges, not isalnum, so that neither the locale nor a negative char (a UTF-8 byte) changes
// the answer.
bool IsCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<std::string> CodeProblem(std::string_view code) {
  if (code.size() == kCodeLength && std::all_of(code.begin(), code.end(), IsCodeCharacter)) {
    return std::nullopt;
  }
  return QuotedText(code) +
         " is no code: a code is three letters or digits, in any case (a "
         "request names its set by its first three characters)";
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string SummaryWithCode(std::string_view summary, std::string_view code) {
  const std::size_t first = summary.find('~');
  // For a summary that starts "^^~MYN~" and the code ABC, first is 2 and second is 6: the text up
  // to and with the first "~" and that from the second on stay as they are.
  const std::size_t second = first == std::string_view::npos ? first : summary.find('~', first + 1);
  if (second == std::string_view::npos) return "^^~" + std::string(code) + "~@@<0<>0>";
  return std::string(summary.substr(0, first + 1)) + std::string(code) +
         std::string(summary.substr(second));
}

std::optional<std::string> OpenSetCode(std::string_view typed,
                                       const std::vector<NoteSetSummary>& sets,
                                       std::string* problem) {
  std::vector<std::string> codes;
  for (const NoteSetSummary& set : sets) {
    if (set.reachable && set.code) codes.push_back(*set.code);
  }
  if (std::find(codes.begin(), codes.end(), typed) != codes.end()) return std::string(typed);
  std::vector<std::string> alike;
  for (const std::string& code : codes) {
    if (UpperCased(code) == UpperCased(typed)) alike.push_back(code);
  }
  // Two codes that differ in case alone, say Abc and ABC, leave a typed abc undecided: neither is
  // picked, and the names are tried next.
  if (alike.size() == 1) return alike.front();
  // A set's name stands for its code, matched as it is, else without regard to case.
  for (const bool anyCase : {false, true}) {
    // The exact pass goes through the whole list first, so a typed mynotes finds the set mynotes
    // even when a MyNotes is listed before it.
    for (const NoteSetSummary& set : sets) {
      const bool named = anyCase ? UpperCased(set.name) == UpperCased(typed) : set.name == typed;
      if (named && set.reachable && set.code) return *set.code;
    }
  }
  *problem = UnknownCodeText(typed);
  if (const std::optional<std::string> nearest = NearestSpelling(typed, codes)) {
    *problem += "; did you mean " + *nearest + "?";
  }
  *problem += LockedSetsText(sets);
  return std::nullopt;
}

std::string LockedSetsText(const std::vector<NoteSetSummary>& sets) {
  std::string text;
  for (const NoteSetSummary& set : sets) {
    if (set.locked) {
      text += "; the set " + QuotedText(set.name) +
              " is locked by another program, so its code cannot be read";
    }
  }
  return text;
}

std::vector<const NoteSetSummary*> SetsBehindTheirCode(const std::vector<NoteSetSummary>& sets) {
  std::vector<const NoteSetSummary*> behind;
  for (const NoteSetSummary& set : sets) {
    // A code of another length makes a set unreachable too, but not because of another set, so the
    // length is tested here.
    if (!set.reachable && set.code && set.code->size() == kCodeLength) behind.push_back(&set);
  }
  return behind;
}

std::map<std::string, std::string> SetNamesByCode(const std::vector<NoteSetSummary>& sets) {
  std::map<std::string, std::string> names;
  for (const NoteSetSummary& set : sets) {
    if (set.reachable && set.code) names.emplace(*set.code, set.name);
  }
  return names;
}

// A set listed after another with the same code is reached by no request, and a note of it found
// by the search would be read from the other set: it is named, and its notes are left out.
bool WarnOfSharedCodes(const char* command, const std::vector<NoteSetSummary>& sets,
                       const std::optional<std::string>& code, std::ostream& err) {
  const std::map<std::string, std::string> names = SetNamesByCode(sets);
  bool warned = false;
  for (const NoteSetSummary* behind : SetsBehindTheirCode(sets)) {
    if (code && *behind->code != *code) continue;
    const auto first = names.find(*behind->code);
    err << "vellix " << command << ": the sets "
        << QuotedText(first == names.end() ? "" : first->second) << " and "
        << QuotedText(behind->name) << " share the code " << PrintableText(*behind->code)
        << "; requests reach the first only, so the notes of the second are left out (vellix "
           "recode "
        << PrintableText(behind->name) << " CODE gives it a code of its own)\n";
    warned = true;
  }
  return warned;
}

}  // namespace vellix::cli
