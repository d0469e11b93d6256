// How the note-file, notes and lookup layers report a failure: a modal box with an OK button,
// shown where the failure happens (the order of the boxes of one call is behaviour hosts see), and
// a Status with the same text for the caller, which then ends its transaction and its result
// without showing anything more. The functions here are the only way those layers show a box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"
#include "vellixdb/vellixdb.h"

namespace vellix {

// Shows text in a box with the caption and owner window (0: none) and returns the failure, of the
// code given.
Status ReportFailure(StatusCode code, std::string_view text, std::string_view caption,
                     VxWindow owner = 0);
// Shows the failure's message in the same way and returns the failure as it was.
Status ReportFailure(const Status& failure, std::string_view caption, VxWindow owner = 0);

// Shows text in a box with the caption and no owner and returns the host's answer, for CLOSE_FILE,
// whose result is that answer.
std::uint16_t AnswerOfFailureBox(std::string_view text, std::string_view caption);

// The caption of every failure that names no file and no reference.
inline constexpr std::string_view kErrorCaption = "Error";

// A caller's text as a message quotes it: in double quotes, cut after 60 characters with "..."
// so that a hostile text of many kilobytes does not become the message.
std::string QuotedForMessage(std::string_view text);

}  // namespace vellix
