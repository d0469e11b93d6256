// Splitting and joining the list of note files.
#include "notes/note_file_names.h"

namespace vellix {

std::vector<std::string_view> SplitNoteFileNames(std::string_view list) {
  std::vector<std::string_view> names;
  // Without this test an empty list would give one empty name.
  if (list.empty()) return names;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = list.find(',', begin);
    if (comma == std::string_view::npos) {
      names.push_back(list.substr(begin));
      return names;
    }
    names.push_back(list.substr(begin, comma - begin));
    // For "A," begin becomes 2, the list's size, where substr still gives an empty view instead of
    // throwing.
    begin = comma + 1;
  }
}

std::string JoinNoteFileNames(const std::vector<std::string_view>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Testing i rather than list keeps the comma after an empty first name: "" and "B" give ",B".
    if (i != 0) list += ',';
    list.append(names[i]);
  }
  return list;
}

}  // namespace vellix
