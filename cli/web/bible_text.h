// BibleText: the verse texts of an installed module of the Bible-text library (libsword), when
// vellix is built with it (VELLIX_WITH_SWORD) and `vellix serve --text MODULE` names one. A verse
// is looked up by book, chapter and verse in the module's own versification and given only when
// that verse exists there: where the library and the text number a chapter differently (the
// library's Malachi 4), the verse has no text rather than a neighbour's.
#ifndef VELLIX_CLI_WEB_BIBLE_TEXT_H
#define VELLIX_CLI_WEB_BIBLE_TEXT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vellix::cli {

class BibleText {
 public:
  // Whether this vellix was built with the Bible-text library.
  static bool Available();
  // The module named; nullptr with *problem when it is not installed or this vellix has no
  // Bible-text library.
  static std::unique_ptr<BibleText> Open(const std::string& module, std::string* problem);
  virtual ~BibleText() = default;

  // book counts 1 (Genesis) to 66 (Revelation), in the library's canon; nullopt when the module
  // has no such verse.
  virtual std::optional<std::string> Verse(std::uint16_t book, std::uint16_t chapter,
                                           std::uint16_t verse) = 0;
  virtual std::string Name() const = 0;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_BIBLE_TEXT_H
