// Whether the word search agrees with the notes a file holds: after a crash, a power loss or a
// foreign write, the index must never answer for notes that are not there, or miss ones that are.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vellixdb/vellixdb.h"

namespace vellix {

// The note keys (first verse + 65536 * last verse) VxSearchWords gives for query through every
// open file.
inline std::set<std::uint32_t> KeysOfWordSearch(const std::string& query) {
  std::set<std::uint32_t> keys;
  const VxHandle handle = VxSearchWords(query.c_str(), nullptr, nullptr, 0, 0, 0, nullptr);
  if (handle == 0) return {0xFFFFFFFF};  // no answer: never what a test expects
  const auto* bytes = static_cast<const char*>(VxGlobalLock(handle));
  VxResultHeader header;
  std::memcpy(&header, bytes, sizeof header);
  for (std::uint32_t i = 0; i < header.count; ++i) {
    VxWordHit hit;
    std::memcpy(&hit, bytes + sizeof header + i * sizeof hit, sizeof hit);
    keys.insert(std::uint32_t{hit.note.firstVerse} | std::uint32_t{hit.note.lastVerse} << 16);
  }
  VxGlobalUnlock(handle);
  VxGlobalFree(handle);
  return keys;
}

// For every blank-separated word of the notes (its first 20 bytes as a prefix, so long words fit a
// query), the notes VxSearchWords finds are exactly those that hold a word beginning so, as a
// plain reading of the texts tells. The summary record (key 0) holds no words. One message per
// disagreement.
inline std::vector<std::string> WordSearchFaults(const std::map<std::uint32_t, std::string>& notes,
                                                 const std::vector<std::string>& alsoAsk = {}) {
  std::map<std::string, std::set<std::uint32_t>> holders;
  for (const std::string& word : alsoAsk) holders[word];
  for (const auto& [key, data] : notes) {
    if (key == 0) continue;
    std::istringstream words(data.substr(0, data.find('\0')));
    for (std::string word; words >> word;) holders[word.substr(0, 20)];
  }
  for (auto& [prefix, keys] : holders) {
    for (const auto& [key, data] : notes) {
      if (key == 0) continue;
      std::istringstream words(data.substr(0, data.find('\0')));
      for (std::string word; words >> word;) {
        if (word.compare(0, prefix.size(), prefix) == 0) keys.insert(key);
      }
    }
  }
  std::vector<std::string> faults;
  for (const auto& [prefix, keys] : holders) {
    if (KeysOfWordSearch(prefix + "*") != keys) {
      faults.push_back("the word search of " + prefix + "* disagrees with the notes");
    }
  }
  return faults;
}

}  // namespace vellix
