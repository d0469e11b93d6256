// How the notes calls report a failure: a modal box with an OK button, shown where the failure
// happens, and a Status with the same text for the caller, which then ends its transaction and
// its result without showing anything more.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Shows text in a box with the caption and owner window (0: none) and returns the failure.
Status ReportFailure(std::string_view text, std::string_view caption, VxWindow owner = 0);

// The caption of every failure that names no file and no reference.
inline constexpr std::string_view kErrorCaption = "Error";

// A caller's text as a message quotes it: in double quotes, cut after 60 characters with "..."
// so that a hostile text of many kilobytes does not become the message.
std::string QuotedForMessage(std::string_view text);

}  // namespace vellix
