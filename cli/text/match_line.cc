/*
 * Cuts the line around a match into the text before it, the match and the text after it. The
 * line's bounds are found first, then each side is shortened on its own to the context.
 */
#include "text/match_line.h"

#include <algorithm>

namespace vellix::cli {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

MatchLine LineAroundMatch(std::string_view text, std::size_t position, std::size_t length,
                          std::size_t context) {
  position = std::min(position, text.size());
  // Taken from what is left after position, so position + length can neither overflow nor pass the
  // end.
  length = std::min(length, text.size() - position);
  const std::size_t matchEnd = position + length;

  const std::size_t lineEnd = text.find('\n', matchEnd);
  std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
  // The guard keeps a "\r" that is part of the match, and keeps end from falling below matchEnd.
  if (end > matchEnd && text[end - 1] == '\r') --end;
  // At position 0, position - 1 would wrap round and search the whole text.
  const std::size_t newline =
      position == 0 ? std::string_view::npos : text.rfind('\n', position - 1);
  const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;

  MatchLine line;
  line.match = std::string(text.substr(position, length));
  std::size_t from = begin;
  if (position - begin > context) {
    // A cut inside a sequence moves towards the match, so the side gets shorter and never exceeds
    // context.
    from = position - context;
    while (from < position && IsContinuation(text[from])) ++from;
    line.before = kCutMark;
  }
  line.before += text.substr(from, position - from);
  std::size_t to = end;
  if (end - matchEnd > context) {
    to = matchEnd + context;
    while (to > matchEnd && IsContinuation(text[to])) --to;
  }
  line.after = std::string(text.substr(matchEnd, to - matchEnd));
  if (to < end) line.after += kCutMark;
  return line;
}

}  // namespace vellix::cli
