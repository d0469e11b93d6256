// The list text of the note sets that GETUSERNOTESETS returns in a block: codes ended by "*".
#ifndef VELLIX_CLI_HOST_LIBRARY_LISTS_H
#define VELLIX_CLI_HOST_LIBRARY_LISTS_H

#include <string>
#include <string_view>
#include <vector>

namespace vellix::cli {

// The codes of a note-set list text of the library (GETUSERNOTESETS, "ABC*XYZ*"), in order.
std::vector<std::string> SplitNoteSetList(std::string_view list);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_LIBRARY_LISTS_H
