// Times of the note history as vellix writes and reads them: seconds since 1970-01-01 UTC, 0 for a
// time the history does not tell.
#ifndef VELLIX_CLI_TEXT_UTC_TIME_H
#define VELLIX_CLI_TEXT_UTC_TIME_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellix::cli {

// The time in UTC as strftime writes it by format (at most 63 bytes); empty when the system
// cannot break it down.
std::string UtcTimeText(std::int64_t time, const char* format);
// The time as "2026-12-31 19:50 UTC", or "time unknown" for 0.
std::string ChangeTimeText(std::int64_t time);
// The time as ISO 8601 ("2026-12-31T19:50:28Z"); empty for 0.
std::string IsoTimeText(std::int64_t time);
// An ISO 8601 date and time ("2026-12-31", "2026-12-31T19:50:28Z") as seconds since 1970;
// nullopt for any other text.
std::optional<std::int64_t> ReadIsoTime(std::string_view text);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_UTC_TIME_H
