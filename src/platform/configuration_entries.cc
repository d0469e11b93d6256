// Splitting and joining the list of note files.
#include "platform/configuration_entries.h"

#include <functional>
#include <unordered_set>

namespace vellix {
namespace {

thread_local std::size_t comparisons = 0;

}  // namespace

// Splits a list at its commas and joins names back with one comma between neighbours, so splitting
// and then joining gives the same text.
std::vector<std::string_view> SplitNoteFileList(std::string_view list) {
  std::vector<std::string_view> names;
  if (list.empty()) return names;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = list.find(',', begin);
    if (comma == std::string_view::npos) {
      // For "A," begin is 2 here, the list's size, which substr accepts and answers with an empty
      // name.
      names.push_back(list.substr(begin));
      return names;
    }
    names.push_back(list.substr(begin, comma - begin));
    begin = comma + 1;
  }
}

std::string JoinNoteFileList(const std::vector<std::string_view>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) list += ',';
    list.append(names[i]);
  }
  return list;
}

std::optional<std::string> NoteFileListWithout(std::string_view list,
                                               const std::vector<std::string>& removed) {
  // Each listed name is looked up once among the removed ones by its hash, so a long list of
  // vanished names costs as much as it is long, rather than its length times their number.
  const auto same = [](std::string_view a, std::string_view b) {
    ++comparisons;
    return a == b;
  };
  const std::unordered_set<std::string_view, std::hash<std::string_view>, decltype(same)> gone(
      removed.begin(), removed.end(), removed.size(), std::hash<std::string_view>(), same);
  const std::vector<std::string_view> names = SplitNoteFileList(list);
  std::vector<std::string_view> kept;
  kept.reserve(names.size());
  for (const std::string_view name : names) {
    if (!gone.contains(name)) kept.push_back(name);
  }
  if (kept.size() == names.size()) return std::nullopt;
  return JoinNoteFileList(kept);
}

std::size_t NoteFileListComparisons() noexcept { return comparisons; }

}  // namespace vellix
