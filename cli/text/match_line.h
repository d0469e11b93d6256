// The line of a note around a match of the text search, as a hit shows it.
#ifndef VELLIX_CLI_TEXT_MATCH_LINE_H
#define VELLIX_CLI_TEXT_MATCH_LINE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vellix::cli {

// Bytes of the line shown on either side of the match.
inline constexpr std::size_t kMatchContext = 60;
inline constexpr std::string_view kCutMark = "...";

struct MatchLine {
  std::string before;  // from the start of the line, or kCutMark and the last bytes before
  std::string match;   // the matched bytes
  std::string after;   // to the end of the line, or the first bytes after and kCutMark
};

// The bytes [begin, end) of text shown around the match at [position, position + length): its line
// (from the line end before it to the line end after it, the "\r" of a "\r\n" left out), cut to at
// most before bytes ahead of the match and after bytes behind it, never inside a UTF-8 sequence.
// position and length are first cut to the text.
struct MatchSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool cutBefore = false;  // the line goes on ahead of begin
  bool cutAfter = false;   // the line goes on behind end
};
MatchSpan SpanAroundMatch(std::string_view text, std::size_t position, std::size_t length,
                          std::size_t before, std::size_t after);

// The match at [position, position + length) of text, with the rest of its line: from the line
// end before it to the line end after it (a match across line ends takes in all its lines), the
// "\r" of a "\r\n" left out. At most context bytes are kept on either side; a cut never falls
// inside a UTF-8 sequence. A position or length past the end of text is cut to the text.
MatchLine LineAroundMatch(std::string_view text, std::size_t position, std::size_t length,
                          std::size_t context = kMatchContext);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_MATCH_LINE_H
