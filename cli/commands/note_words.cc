/*
 * Works out which note the words of a command mean. The first word is tried as an open set;
 * failing that, the words must start with a reference and the default set is used. The longest
 * leading reference is then taken from the words, and what is left must be the one TEXT word or
 * nothing. Each refusal is told on standard error, and status is set ahead of the checks it
 * covers, so a return without its own assignment relies on the last one made.
 */
#include "commands/note_words.h"

#include "commands/reference_argument.h"
#include "host/note_set_codes.h"
#include "host/set_choice.h"
#include "passages/people_text.h"
#include "text/quoted_text.h"
#include "text/terminal_text.h"

namespace vellix::cli {
namespace {

// Joins the words from index from to the end with single spaces; gives an empty text when from is
// past the end.
std::string Joined(const std::vector<std::string>& words, std::size_t from) {
  std::string joined;
  for (std::size_t i = from; i < words.size(); ++i) joined += (i == from ? "" : " ") + words[i];
  return joined;
}

// A word for a shell command line, quoted when it holds more than letters, digits and : - .
std::string ShellWord(const std::string& word) {
  for (const char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '-' || c == '.';
    if (!plain) return "'" + word + "'";
  }
  return word;
}

}  // namespace

// Uses at as the index of the first reference word: 1 after a set, 0 for the default set. The
// result is built up in read and returned only when every check has passed.
std::optional<NoteWords> ReadNoteWords(const char* command, const std::vector<std::string>& words,
                                       bool takesText, const NoteSession& session,
                                       const CommandStreams& streams, ExitStatus* status) {
  std::ostream& err = streams.err;
  const std::string usage =
      std::string("vellix ") + command + " [SET] REF" + (takesText ? " [TEXT]" : "");
  *status = ExitStatus::kUsage;
  if (words.empty()) {
    err << "vellix " << command << ": give the passage (" << usage << ")\n";
    return std::nullopt;
  }
  const std::vector<NoteSetSummary> sets = session.NoteSets();
  NoteWords read;
  std::size_t at = 0;
  std::string problem;
  std::optional<NoteSetSummary> set = ChooseOpenSet(words.front(), sets, session, &problem);
  // Read before the set is settled, but it decides something only when the first word is no set.
  const std::optional<TypedReference> fromFirst = LeadingReference(words, 0);
  if (set) {
    at = 1;
    // A set's code or name wins over a book of that name, and vellix says so.
    if (ReadReference(words.front()).problem.empty()) {
      err << "vellix " << command << ": " << QuotedText(words.front())
          << " is read as the note set " << PrintableText(set->name)
          << ", not as a book (give the set first to mean the book: "
          << "vellix " << command << " SET " << ShellWord(words.front()) << " ...)\n";
    }
  }
  if (!set) {
    if (!fromFirst) {
      // Tells two mistakes apart. With a reference from the second word on, the first was a set
      // that is not open, and problem says why. Otherwise the first word is neither a set nor the
      // start of a reference.
      if (words.size() > 1 && LeadingReference(words, 1)) {
        // A reference follows: the first word was meant as a set.
        err << "vellix " << command << ": " << problem << '\n';
        *status = ExitStatus::kFailure;
      } else {
        err << "vellix " << command << ": " << ReferenceRefusal(words, 0)
            << ", and no open note set has the code or name " << QuotedText(words.front()) << '\n';
        *status = ExitStatus::kNothingFound;
      }
      return std::nullopt;
    }
    // The words start with a reference: the note is in the default set.
    const std::string name = DefaultSetName(session);
    for (const NoteSetSummary& each : sets) {
      // A code is required because AddressOf below dereferences it.
      if (each.name == name && each.reachable && each.code) set = each;
    }
    if (!set) {
      err << "vellix " << command << ": no note set is given, and the default set "
          << QuotedText(name) << " is not open (" << usage
          << "; vellix default SET chooses another)\n";
      *status = ExitStatus::kFailure;
      return std::nullopt;
    }
  }
  read.setName = set->name;
  // With the default set at is 0, so this finds again what fromFirst held. It can only fail after
  // a set was given.
  const std::optional<TypedReference> reference = LeadingReference(words, at);
  if (!reference) {
    // The status is still kUsage from the top: the set was given and nothing after it.
    if (at >= words.size()) {
      err << "vellix " << command << ": give the passage after the set (" << usage << ")\n";
      return std::nullopt;
    }
    err << "vellix " << command << ": " << ReferenceRefusal(words, at) << '\n';
    *status = ExitStatus::kNothingFound;
    return std::nullopt;
  }
  // The first word after the reference. For MYN Gen 1:1 Light, at is 1 and the reference takes 2
  // words, so next is 3 and left is 1.
  std::size_t next = at + reference->words;
  const std::size_t left = words.size() - next;
  // A single word left over for a command that takes text is the text, even if it looks like more
  // of the reference.
  if (left > 0 && ContinuesReference(words, next) && !(takesText && left == 1)) {
    // "Rom 8:28ff" split in two: the number was meant as part of the reference.
    err << "vellix " << command << ": " << ReferenceRefusal(words, at) << '\n';
    *status = ExitStatus::kNothingFound;
    return std::nullopt;
  }
  // One word may be left for a command that takes text, none for the others. The status is still
  // kUsage, since the reference itself was read.
  if (left > (takesText ? 1u : 0u)) {
    if (takesText) {
      // Shows the whole command again with the leftover words joined and quoted, ready to be
      // typed.
      err << "vellix " << command << ": the note's text is " << left
          << " words; quote it to give it as one: vellix " << command << ' '
          << PrintableText(ShellWord(set->code.value_or(set->name))) << ' '
          << ShellWord(reference->typed) << " '" << PrintableText(Joined(words, next)) << "'\n";
    } else {
      err << "vellix " << command << ": " << QuotedText(Joined(words, next)) << " after "
          << QuotedText(reference->typed) << " is more than " << command << " takes (" << usage
          << ")\n";
    }
    return std::nullopt;
  }
  // Shown only once the number of words is right, but before the checks on the passage, so the
  // user sees the reading even if it is then refused.
  ShowReading(command, *reference, true, err);
  *status = ExitStatus::kNothingFound;
  // A note has one address, so a reference that reads as several passages is refused rather than
  // cut to its first.
  if (reference->reading.passages.size() != 1) {
    err << "vellix " << command << ": " << QuotedText(reference->typed)
        << " is a list; a note is on one passage\n";
    return std::nullopt;
  }
  std::optional<NoteAddress> address = AddressOf(*set->code, reference->reading.passages.front());
  if (!address) {
    err << "vellix " << command << ": " << QuotedText(reference->typed) << " names no passage\n";
    return std::nullopt;
  }
  read.address = std::move(*address);
  // The text stays unset when no word was left, so a caller can tell a missing TEXT from an empty
  // one.
  if (takesText && left == 1) read.text = words[next];
  *status = ExitStatus::kSuccess;
  return read;
}

}  // namespace vellix::cli
