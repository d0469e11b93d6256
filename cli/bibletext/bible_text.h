// BibleText: the verse texts of an installed module of the Bible-text library (libsword), for
// the commands that show a Bible text (`vellix serve --text MODULE`). libsword, with all it needs,
// lives in the Bible-text module of vellix (bibletext/bible_text_module.h), which OpenBibleText
// loads when a command first asks for a text, so no other command loads it. A verse is looked up
// by book, chapter and verse in the text's own versification and given only when that verse
// exists there: where the library and the text number a chapter differently (the library's
// Malachi 4), the verse has no text rather than a neighbour's.
#ifndef VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_H
#define VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vellix::cli {

class BibleText {
 public:
  virtual ~BibleText() = default;

  // book counts 1 (Genesis) to 66 (Revelation), in the library's canon; nullopt when the text
  // has no such verse.
  virtual std::optional<std::string> Verse(std::uint16_t book, std::uint16_t chapter,
                                           std::uint16_t verse) = 0;
  virtual std::string Name() const = 0;
};

// Whether this vellix was built with the Bible-text module (libsword was found at build time).
bool BibleTextsBuilt();

// The installed text named, through the Bible-text module, which stays loaded while the text
// lives; nullptr with *problem when this vellix has no Bible-text module, the module cannot be
// loaded (the problem names its file and says why) or no such text is installed.
std::unique_ptr<BibleText> OpenBibleText(const std::string& name, std::string* problem);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_BIBLETEXT_BIBLE_TEXT_H
