// The summary record's text: "^^~DEF~@@<0<>0>" in its default form, the lead before the first
// "~", the note-file code between the first and second "~", the middle up to the first "<", and
// two numbers "<first<" and ">second>" that decide the file's summaryFlag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"
#include "notefile/note_file_code.h"

namespace vellix {

// What GETSUMMARY returns for a file without a summary record.
inline constexpr std::string_view kFallbackSummary = "^^~DEF~@@<0<>0>";

// The summaryFlag of a summary text. first is the number after the text's first "<" (reading
// stops at the next character that is not a digit). Without a second "<" the flag is 0. Without
// two ">" after the second "<" the flag is first itself; otherwise it is 1 when first or the number
// between those two ">" is nonzero, else 0. Numbers read as ReadNumber does, keeping 16 bits.
std::uint16_t SummaryFlagOfText(std::string_view summary);

// The code between the first and the second "~" into code, Ok. Without a second "~" the code is
// empty, Ok. A field of more than 4 characters leaves the code empty and is refused with a message
// naming it.
Status SetCodeOfText(std::string_view summary, NoteFileCode& code);

// The summary CREATNOTEFILE stores for a file whose name is already upper-cased: "^^~", a code of
// the name's first three characters, "~@@<0<>0>". A name shorter than three characters is padded
// with "_", and "~", "<" and ">" in the code become "_" so the text reads back with this code.
std::string DefaultSummaryText(std::string_view upperCasedName);

}  // namespace vellix
