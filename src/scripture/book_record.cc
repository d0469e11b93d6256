// Building a book's record from its packed text, recognising its names, choosing one for a width.
#include "scripture/book_record.h"

#include <algorithm>

#include "scripture/text_compare.h"

namespace vellix {
namespace {

constexpr char kSeparator = '|';

}  // namespace

// Also switches the comparison mode to ignore case, which the TextEquals calls in AddForm and
// Matches rely on. The result is a view into the argument, so it lasts no longer than that text.
std::string_view BookRecord::Trimmed(std::string_view text) {
  SetCaseMode(CaseMode::kIgnoreCase);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Blank text leaves the record as it was. "|Jude|Jud|Jd" gives the full name "Jude" and the short
// forms "Jud" and "Jd", numbered from 1 in that order.
void BookRecord::SetForms(std::string_view text) {
  std::string_view t = Trimmed(text);
  if (t.empty()) return;
  shortForms.clear();
  t.remove_prefix(1);  // the leading separator
  const std::size_t nameEnd = t.find(kSeparator);
  fullName = std::string(t.substr(0, nameEnd));
  // Uses the untrimmed length, so it must come before the name is trimmed; the minimum covers a
  // name with no separator after it.
  t.remove_prefix(std::min(t.size(), fullName.size() + 1));
  fullName = std::string(Trimmed(fullName));
  if (fullName.empty()) return;
  while (!t.empty()) {
    const std::string_view form = t.substr(0, t.find(kSeparator));
    t.remove_prefix(std::min(t.size(), form.size() + 1));
    AddForm(form);
  }
}

// Blank forms and repeats are dropped, so the full name must be set before the first call.
void BookRecord::AddForm(std::string_view text) {
  const std::string_view form = Trimmed(text);
  if (form.empty()) return;
  const bool held = std::ranges::any_of(
      shortForms, [form](const std::string& existing) { return TextEquals(existing, form); });
  if (held || TextEquals(form, fullName)) return;
  shortForms.emplace_back(form);
}

// A name longer than the full name is compared with all of it and fails on length. Empty text
// matches every record, as a beginning of zero letters.
bool BookRecord::Matches(std::string_view text) const {
  const std::string_view name = Trimmed(text);
  for (const std::string& form : shortForms) {
    if (TextEquals(form, name)) return true;
  }
  const std::string_view beginning = std::string_view(fullName).substr(0, name.size());
  return TextEquals(name, beginning);
}

std::string_view BookRecord::Form(std::uint8_t number) const {
  if (number == 0) return fullName;
  if (number <= shortForms.size()) return shortForms[number - 1];
  return {};
}

// With "Genesis", "Gen" and "Gn", width 3 gives "Gen", while width 1 fits nothing and gives "Gn",
// so the result can be wider than asked.
std::string_view BookRecord::FormForWidth(std::uint8_t width) const {
  if (fullName.size() <= width) return fullName;
  const std::string_view within = LongestFormWithin(width);
  if (!within.empty()) return within;
  return ShortestFormFrom(width);
}

// Stored forms are never empty, so an empty result means that none fits. On equal lengths the
// earlier form wins.
std::string_view BookRecord::LongestFormWithin(std::uint8_t width) const {
  std::string_view best;
  for (const std::string& form : shortForms) {
    if (form.size() <= width && form.size() > best.size()) best = form;
  }
  return best;
}

// Starts from the full name, so a record without short forms still yields a name.
std::string_view BookRecord::ShortestFormFrom(std::uint8_t width) const {
  std::string_view held = fullName;
  for (const std::string& form : shortForms) {
    if (form.size() < held.size() && form.size() >= width) held = form;
  }
  return held;
}

}  // namespace vellix
