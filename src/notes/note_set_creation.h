// The body of VxCreateNoteSet: a new note set made and listed in the configuration as one step
// under the configuration's lock, and the code a new set is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellix {

// The code for a new set named name that no code of taken has (compared without case): the first
// three ASCII letters or digits of the name upper-cased, else its first two with a later one, else
// its first with two later ones, else its first two (or its first and "S", or "S") with a digit,
// else S01 to S99; S00 when every one of those is taken.
std::string ProposedCode(std::string_view name, const std::vector<std::string>& taken);

// VxCreateNoteSet (see the header): 0, 1 (made) or 2 (an unlisted note set of that name listed as
// it is); codeOut (8 bytes, when not NULL) receives the set's code on success.
std::uint16_t CreateNoteSet(std::string_view name, std::string_view code, char* codeOut);

}  // namespace vellix
