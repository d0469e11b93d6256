/*
 * Turns seconds since 1970 into UTC text and ISO text back into seconds. Both fixed formats pass
 * through FormatTime, which catches 0 before UtcTimeText would print it as a date in 1970.
 */
#include "text/utc_time.h"

#include <cstdio>
#include <ctime>

namespace vellix::cli {
namespace {

// A time the history does not tell (0) as the empty text, any other as UtcTimeText.
std::string FormatTime(std::int64_t time, const char* format) {
  return time == 0 ? std::string() : UtcTimeText(time, format);
}

}  // namespace

std::string UtcTimeText(std::int64_t time, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(time);
  std::tm utc{};
  if (gmtime_r(&seconds, &utc) == nullptr) return {};
  char text[64];
  // strftime returns 0 when the result does not fit, which makes the returned string empty.
  const std::size_t length = std::strftime(text, sizeof text, format, &utc);
  return std::string(text, length);
}

std::string ChangeTimeText(std::int64_t time) {
  const std::string text = FormatTime(time, "%Y-%m-%d %H:%M UTC");
  // A time that gmtime_r cannot break down also arrives here empty and reads as unknown.
  return text.empty() ? "time unknown" : text;
}

std::string IsoTimeText(std::int64_t time) { return FormatTime(time, "%Y-%m-%dT%H:%M:%SZ"); }

std::optional<std::int64_t> ReadIsoTime(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  const std::string copy(text);
  int read = 0;
  if (copy.size() == 10) {
    // The final %c raises the count to 4 when anything follows the day, so 3 means that the text
    // ended there.
    read = std::sscanf(copy.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end);
    if (read != 3) return std::nullopt;
  } else {
    read = std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &year, &month, &day, &hour,
                       &minute, &second, &end);
    if (read != 6 || copy.size() != 20) return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::tm utc{};
  // tm counts years from 1900 and months from 0, so 2026-12 is stored as 126 and 11.
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  const std::time_t seconds = timegm(&utc);
  // 0 already stands for an unknown time and -1 is timegm's failure, so 1970-01-01 itself is
  // refused too.
  if (seconds <= 0) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

}  // namespace vellix::cli
