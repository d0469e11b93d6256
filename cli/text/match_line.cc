/*
 * Finds the line around a match by byte offsets, then trims each side to its byte limit.
 * SpanAroundMatch works out the range, and LineAroundMatch copies the parts and adds the cut
 * marks.
 */
#include "text/match_line.h"

#include <algorithm>

namespace vellix::cli {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

MatchSpan SpanAroundMatch(std::string_view text, std::size_t position, std::size_t length,
                          std::size_t before, std::size_t after) {
  position = std::min(position, text.size());
  // With position cut first, this subtraction cannot wrap, nor can matchEnd overflow.
  length = std::min(length, text.size() - position);
  const std::size_t matchEnd = position + length;

  const std::size_t lineEnd = text.find('\n', matchEnd);
  std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
  if (end > matchEnd && text[end - 1] == '\r') --end;
  // Starting at position - 1 passes over a line end that begins the match; at position 0 that
  // would wrap to npos and search the whole text.
  const std::size_t newline =
      position == 0 ? std::string_view::npos : text.rfind('\n', position - 1);
  MatchSpan span;
  span.begin = newline == std::string_view::npos ? 0 : newline + 1;
  span.end = end;
  if (position - span.begin > before) {
    // With position 100, before 60 and a line starting at 0, begin is 40; if bytes 40 and 41 are
    // continuation bytes, it moves to 42, showing fewer bytes rather than more.
    span.begin = position - before;
    while (span.begin < position && IsContinuation(text[span.begin])) ++span.begin;
    span.cutBefore = true;
  }
  if (end - matchEnd > after) {
    span.end = matchEnd + after;
    while (span.end > matchEnd && IsContinuation(text[span.end])) --span.end;
    span.cutAfter = span.end < end;
  }
  return span;
}

MatchLine LineAroundMatch(std::string_view text, std::size_t position, std::size_t length,
                          std::size_t context) {
  position = std::min(position, text.size());
  length = std::min(length, text.size() - position);
  const MatchSpan span = SpanAroundMatch(text, position, length, context, context);
  MatchLine line;
  if (span.cutBefore) line.before = kCutMark;
  line.before += text.substr(span.begin, position - span.begin);
  line.match = std::string(text.substr(position, length));
  line.after = std::string(text.substr(position + length, span.end - position - length));
  if (span.cutAfter) line.after += kCutMark;
  return line;
}

}  // namespace vellix::cli
