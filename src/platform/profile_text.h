// Finding and setting one value in the text of a profile (INI) file, in memory.
//
// How a text is read:
// - Lines end with "\n" or "\r\n"; the last line may have none.
// - A section starts at a line whose first non-blank character is "[" and that holds a "]"; its
//   name lies between the two, without the blanks (spaces and tabs) around it. Whatever follows
//   the "]" is ignored.
// - In a section, a line whose first non-blank character is neither ";" (a comment) nor "[" and
//   that holds "=" with a name before it is a key line. The key is the text before the first "=",
//   the value the text after it, both without the blanks around them; so "Notes = C:/x  " has the
//   key "Notes" and the value "C:/x". Quotes are part of a value.
// - Section and key names compare without regard to case (the letters A-Z and a-z only). The
//   first section of a name, and in it the first key of a name, is the one found and set; later
//   ones are kept as they are. Names given by a caller lose their surrounding blanks as well.
// - Every other line (comments, blank lines, lines before the first section, anything else) is
//   never read and is kept byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vellix {

// The value of key in section, a view into text; nullopt when the section or the key is missing
// or either name is empty.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

// Whether a write of this entry can be made: an error Status (EINVAL) for an empty section or key
// name, a section name holding "]", a key name holding "=" or starting with ";" or "[", and any
// name or value holding a line end or a zero byte, since each of those would be read back as
// something else (a value with a line end would add lines of its own to the file).
Status CheckProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The text with key in section set to value, for an entry CheckProfileEntry accepts. The value is
// written without the blanks around it, as a read would give it back. Every other line stays byte
// for byte:
// - A key that exists keeps its line up to the blanks after "=", and its line end; only the value
//   changes.
// - A missing key goes on a new line right after the last key line of the section (after its
//   header when it has none).
// - A missing section goes at the end of the text, after a blank line when the text does not
//   end with one, with the key as its one line.
// New lines end like the first line of the text that has a line end ("\n" when none has); a last
// line without a line end gets one before a line is added after it.
std::string WithProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

}  // namespace vellix
