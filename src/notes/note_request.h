// Note requests: the note-file code, one separator character of any value, and the reference text,
// in one string, as GETNOTE, SAVENOTE and DELETENOTE receive them.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/status.h"

namespace vellix {

// The longest request: what a buffer of 150 bytes holds with its terminating zero.
inline constexpr std::size_t kMaxRequestLength = 149;
inline constexpr std::size_t kRequestCodeLength = 3;
inline constexpr std::size_t kRequestReferenceOffset = 4;

// Views into the request: characters 0 to 2 and everything from character 4. The reference is
// parsed once, into a Reference, by the call that splits the request.
struct NoteRequest {
  std::string_view code;
  std::string_view reference;
};

// Splits the request. Refused, with a message saying why, when it has fewer than 4 characters (it
// then names no reference) or more than 149.
Status SplitNoteRequest(std::string_view request, NoteRequest& split);

}  // namespace vellix
