// FINDTEXT: finding a text in one note, note by note through one note file, or note by note through
// all open note files, with the search's position kept from one call to the next.
#pragma once

#include <cstdint>
#include <string_view>

#include "reftext/reference_width.h"

namespace vellix {

// FINDTEXT's results besides a position.
inline constexpr std::int16_t kSearchNoMatch = -1;
inline constexpr std::int16_t kSearchStopped = -2;

// The size of a search result text with its terminating zero: a code of 3 characters, ":", and a
// note's reference text of at most kReferenceTextWidth characters. A hit writes at most this many
// bytes to noteRef.
inline constexpr std::size_t kSearchResultSize = 3 + 1 + kReferenceTextWidth + 1;

// How it works: one module-wide state (last position, current key, read mode, the positions in the
// NoteFileList of the one-file search and the all-files search, and the text of the note searched
// last) lives from load to unload and is shared by all six modes. Files are
// remembered by their position in the registry, never by address, and every position is checked
// against the registry of the moment before it is used: a position that names no open file ends
// the search with kSearchNoMatch.
//
// noteRef holds a request on entry: a code of three characters, one separator of any value, a
// reference; only its first 150 bytes are read. mode:
// 1: the first match of search in the note the request names (from position 0);
// 2: the next match in that note, after the last position stored, whichever mode stored it;
// 3: the first note with a match in the note file the request's code names;
// 4: the next note with a match in that file, after the note searched last;
// 5: the first note with a match in all open note files, in list order;
// 6: the next such note, going on from file to file.
// A hit of modes 3 to 6 writes code ":" reference of the note into noteRef (mode 4: the code
// given in noteRef on this call; mode 6: the code of the file reached), zero-terminated, at most
// kSearchResultSize bytes (a longer text is cut), and returns the position; the summary record is
// searched but a match in it is never reported. Passing over notes without a match, the search
// asks Should_I_Quit every 20 (one file) or 10 (all files) such notes, with the result text of the
// note just searched; a nonzero answer returns kSearchStopped, and the next call of mode 4 or 6
// goes on with the note after it.
//
// Results: the 0-based position of the match in the note text; kSearchNoMatch for no match, no
// further note, a code no open file has, a note that cannot be read or a request longer than 149
// characters (modes 1 and 2); kSearchStopped. Any other mode returns the last position stored
// and searches nothing. Letters compare exactly when matchCase is nonzero and without regard to
// the case of a-z otherwise; modes 1 to 6 leave the process-wide case mode so when they return.
// An empty search text is found at the position searched from.
std::int16_t FindText(std::string_view search, char* noteRef, std::uint16_t mode,
                      std::uint16_t matchCase);

}  // namespace vellix
