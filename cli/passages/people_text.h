// A reference text of the library as people write it, for what vellix itself says (its reports and
// notices; the texts of the library, the notes' references and every machine-read output stay as
// the library gives them): one psalm is "Psalm 23", as the book's name is "Psalms".
#ifndef VELLIX_CLI_PASSAGES_PEOPLE_TEXT_H
#define VELLIX_CLI_PASSAGES_PEOPLE_TEXT_H

#include <string>
#include <string_view>

namespace vellix::cli {

// "Psalms 23" and "Psalms 23:1-6" as "Psalm 23" and "Psalm 23:1-6"; "Psalms", "Psalms 23:1-24:10"
// and every other text as they are.
std::string PeopleText(std::string_view libraryText);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_PASSAGES_PEOPLE_TEXT_H
