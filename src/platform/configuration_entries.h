// The entries of the configuration file that the library and its host both read and write: the
// notes folder, and the list of note files to show, with how that list splits into names and
// joins back. Kept beside the profile-text functions so that a host editing the file names the
// same entries and splits the list the same way as the library reading it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

// A value's place in a profile file.
struct ProfileEntryName {
  std::string_view section;
  std::string_view key;
};

// The folder the note files are in.
inline constexpr ProfileEntryName kNotesFolderEntry{"Path", "Notes"};
// The note files to show: their names separated by commas, blanks part of the names.
inline constexpr ProfileEntryName kNotesToViewEntry{"Annotation Files", "NotesToView"};

// The names of a NotesToView list in order, as views into list. An empty list has no names;
// otherwise every comma separates two names, so "A,,B" holds an empty name between A and B and
// "A," an empty last name.
std::vector<std::string_view> SplitNoteFileList(std::string_view list);

// The names joined with commas. Joining the names that stay gives exactly the list from which
// every other name was removed with one of the commas beside it.
std::string JoinNoteFileList(const std::vector<std::string_view>& names);

// The list with every name that is one of removed taken out, with one comma beside it (so the
// names that stay are joined as JoinNoteFileList joins them), every other name kept in its place;
// nullopt when the list names none of them. A name listed twice goes twice. Its cost is linear in
// the lengths of the list and of removed.
std::optional<std::string> NoteFileListWithout(std::string_view list,
                                               const std::vector<std::string>& removed);

// How many times the calls of NoteFileListWithout on this thread compared a listed name with a
// removed one, since the thread began: the work that a test of its cost counts.
std::size_t NoteFileListComparisons() noexcept;

}  // namespace vellix
