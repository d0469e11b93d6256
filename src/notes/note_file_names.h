// The list of note files to show, as the configuration holds it: note file names separated by
// commas, blanks part of the names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellix {

// The names in list order, as views into list. An empty list has no names; otherwise every comma
// separates two names, so "A,,B" holds an empty name between A and B and "A," an empty last name.
std::vector<std::string_view> SplitNoteFileNames(std::string_view list);

// The names joined with commas. Joining the names that stay gives exactly the list from which
// every other name was removed with one of the commas beside it.
std::string JoinNoteFileNames(const std::vector<std::string_view>& names);

}  // namespace vellix
