// BookRecord: the full name of one book and its shorter forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

class BookRecord {
 public:
  // Builds the record from a packed text "|full name|form|form" (blanks around each piece are
  // dropped). An empty or blank text leaves the record as it was.
  void SetForms(std::string_view text);
  // Appends a further form, unless it is empty or equals the full name or a form already held
  // (without regard to case).
  void AddForm(std::string_view text);
  // Whether the text names this book: one of its short forms, or any beginning of its full name,
  // the empty text included; without regard to case and blanks at either end.
  bool Matches(std::string_view text) const;
  // Form 0 is the full name, forms 1..FormCount() the short forms; any other number the empty
  // text. The view lives as long as the record.
  std::string_view Form(std::uint8_t number) const;
  std::size_t FormCount() const { return shortForms.size(); }
  // The full name when it has at most `width` characters, else the longest short form that fits,
  // else the shortest form; so the result may be longer than the width.
  std::string_view FormForWidth(std::uint8_t width) const;

  // The text without blanks (character 32) at either end. Every comparison of names follows a call
  // of it, and it sets the process-wide case mode to ignore case, which is what those comparisons
  // need.
  static std::string_view Trimmed(std::string_view text);

 private:
  // The longest short form of 1..width characters, the first on equal lengths; empty when none.
  std::string_view LongestFormWithin(std::uint8_t width) const;
  // Starting from the full name, every form shorter than the one held that has at least `width`
  // characters is taken in turn.
  std::string_view ShortestFormFrom(std::uint8_t width) const;

  std::string fullName;
  std::vector<std::string> shortForms;
};

}  // namespace vellix
