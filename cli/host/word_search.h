// WordSearch: the library's VxSearchWords page after page, each hit with its set code, whole
// reference, text and the byte offset and length of every match.
#ifndef VELLIX_CLI_HOST_WORD_SEARCH_H
#define VELLIX_CLI_HOST_WORD_SEARCH_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix::cli {

struct WordHitOfPage {
  std::string code;
  std::string ref;
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> matches;  // offset, length
  double score = 0;
};

struct WordPage {
  std::vector<WordHitOfPage> hits;
  bool more = false;
};

class WordSearch {
 public:
  WordSearch(std::string query, std::string passage, std::string code, std::uint16_t flags,
             std::uint32_t pageHits);
  // The next page; nullopt when the library refused (a query it cannot read) or failed: it has
  // shown why in a message box.
  std::optional<WordPage> NextPage();
  bool Done() const { return done_; }
  // Where the search stands: after the last page, the place to go on from in a later search
  // (GoOnAfter) of the same arguments.
  const VxWordPosition& Position() const { return position_; }
  // The next page is the one after place, as a position an earlier search gave (its size is
  // this host's whatever place says).
  void GoOnAfter(const VxWordPosition& place);

 private:
  std::string query_, passage_, code_;
  std::uint16_t flags_;
  std::uint32_t pageHits_;
  VxWordPosition position_{};
  bool done_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_HOST_WORD_SEARCH_H
