// Splitting and joining the list of note files.
#include "platform/configuration_entries.h"

namespace vellix {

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

}  // namespace vellix
