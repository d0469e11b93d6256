// Reading a word query as people type it (VxSearchWords) into the FTS5 query the word index runs.
#pragma once

#include <string>
#include <string_view>

namespace vellix {

// The FTS5 query of text: every word and phrase folded as the index holds its notes
// (WordTextOf), quoted, so no character of the text is FTS5 syntax; joined by AND (by OR when
// anyWord), with the excluded ones after NOT. false when text cannot be read; why then holds the
// message that says what is wrong ("The word search "..." holds no word.").
bool TranslateWordQuery(std::string_view text, bool anyWord, bool foldDiacritics,
                        std::string& query, std::string& why);

}  // namespace vellix
