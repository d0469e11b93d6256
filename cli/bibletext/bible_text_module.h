// The Bible-text module, libvellix_bibletext.so (bibletext/sword_text.cc, over libsword): its
// entry point and its table (modules/module_entry.h). Only bibletext/bible_text.cc loads it.
#ifndef VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_MODULE_H
#define VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_MODULE_H

#include <memory>
#include <string>

#include "bibletext/bible_text.h"

namespace vellix::cli {

inline constexpr const char* kBibleTextModuleFile = "libvellix_bibletext.so";
inline constexpr const char* kBibleTextModuleEntry = "VellixBibleTextModule";

struct BibleTextModule {
  // The installed text named; nullptr with *problem when it is not installed or is no Bible text.
  std::unique_ptr<BibleText> (*open)(const std::string& name, std::string* problem);
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_MODULE_H
