#include "host/library_lists.h"

namespace vellix::cli {
namespace {

// Each "*"-ended entry of list, in order; a last entry without "*" counts too.
std::vector<std::string_view> StarEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  while (!list.empty()) {
    const std::size_t star = list.find('*');
    // Without a star the length is npos and the rest is taken. "ABC*XYZ*" gives two entries, with
    // no empty one after the last star.
    entries.push_back(list.substr(0, star));
    if (star == std::string_view::npos) break;
    list.remove_prefix(star + 1);
  }
  return entries;
}

}  // namespace

std::vector<std::string> SplitNoteSetList(std::string_view list) {
  std::vector<std::string> codes;
  for (const std::string_view code : StarEntries(list)) codes.emplace_back(code);
  return codes;
}

}  // namespace vellix::cli
