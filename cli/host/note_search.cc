/*
 * Steps FINDTEXT through the notes, at most one hit per call of Next. noteRef_ carries the place
 * between calls: the constructor writes the request, FINDTEXT replaces it with the hit, and the
 * next call hands that back. After a negative result ended_ keeps Next from searching again.
 */
#include "host/note_search.h"

#include <cstring>

#include "host/note_sets.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

constexpr std::uint16_t kFirstInSet = 3, kNextInSet = 4, kFirstInAll = 5, kNextInAll = 6;
constexpr std::int16_t kStopped = -2;

}  // namespace

NoteSearch::NoteSearch(std::string text, const std::optional<std::string>& code, bool matchCase)
    : text_(std::move(text)), allSets_(!code.has_value()), matchCase_(matchCase ? 1 : 0) {
  const std::string request = code.value_or("") + " ";
  // Copies at most 150 bytes, so the last byte of the zeroed array still ends the string.
  std::memcpy(noteRef_.data(), request.data(), std::min(request.size(), noteRef_.size() - 1));
}

std::optional<SearchHit> NoteSearch::Next() {
  if (ended_) return std::nullopt;
  const std::uint16_t mode =
      allSets_ ? (started_ ? kNextInAll : kFirstInAll) : (started_ ? kNextInSet : kFirstInSet);
  started_ = true;
  const std::int16_t found = FINDTEXT(text_.c_str(), noteRef_.data(), mode, matchCase_);
  if (found < 0) {
    ended_ = true;
    stopped_ = found == kStopped;
    return std::nullopt;
  }
  noteRef_.back() = '\0';
  const std::string result(noteRef_.data());
  // "CODE:reference"; a code of other than three characters reaches no note, but is shown.
  std::size_t colon =
      result.size() > kCodeLength && result[kCodeLength] == ':' ? kCodeLength : result.find(':');
  // Without a colon the whole text becomes the code and the reference stays empty; std::min below
  // keeps substr from throwing on a start past the end.
  if (colon == std::string::npos) colon = result.size();
  return SearchHit{result.substr(0, colon), result.substr(std::min(colon + 1, result.size())),
                   static_cast<std::uint16_t>(found)};
}

}  // namespace vellix::cli
