/*
 * Connects the --text option to an opened Bible text and turns a range of verse indexes into
 * printable lines. A bare --text is stored as kConfiguredText, which OpenAskedText replaces with
 * the configured name before opening.
 */
#include "commands/verse_text.h"

#include "text/terminal_text.h"

namespace vellix::cli {

void AddTextOption(CLI::App& command, std::optional<std::string>& text) {
  // CLI11 reads the braces as the value a flag stores when it is given bare; text stays nullopt
  // when the option is not typed.
  command.add_flag(std::string("--text{") + kConfiguredText + "}", text,
                   "Print the verse text beside each note, from the installed Bible text MODULE "
                   "(--text=MODULE) or, with a bare --text, the one the configuration names "
                   "([vellix] BibleText=)");
}

std::unique_ptr<BibleText> OpenAskedText(const std::string& asked,
                                         const NoteSetConfiguration& configuration,
                                         std::string* problem) {
  std::string name = asked;
  if (asked == kConfiguredText) {
    name = configuration.bibleText;
    if (name.empty()) {
      *problem =
          "no Bible text is chosen: name one (--text=engKJV2006eb) or set BibleText= in the "
          "[vellix] section of the configuration; Debian's sword-text-kjv installs engKJV2006eb";
      return nullptr;
    }
  }
  return OpenBibleText(name, problem);
}

std::vector<std::string> VerseLines(BibleText& text, VerseIndex first, VerseIndex last,
                                    const VerseNumbering& numbering) {
  std::vector<std::string> lines;
  // Index 0 stands for no verse, and a reversed range is empty; ruling both out keeps the
  // subtraction below from wrapping.
  if (first == 0 || last < first) return lines;
  const std::size_t count = std::size_t{last} - first + 1;
  // If kMostVersesShown were 10, a range from 5 to 20 would count 16 verses, show 5 to 14 and end
  // with "(6 verses more)".
  const VerseIndex shownLast =
      count > kMostVersesShown ? static_cast<VerseIndex>(first + kMostVersesShown - 1) : last;
  for (VerseIndex index = first; index != 0 && index <= shownLast; ++index) {
    const VerseTriple verse = numbering.Decode(index);
    const std::optional<std::string> line = text.Verse(verse.book, verse.chapter, verse.verse);
    // A verse the text lacks is skipped without a line, yet it still uses up one place of the
    // limit.
    if (!line) continue;
    lines.push_back(std::to_string(verse.chapter) + ":" + std::to_string(verse.verse) + " " +
                    PrintableText(*line));
    if (index == shownLast) break;  // an index of the last verse would wrap
  }
  if (count > kMostVersesShown) {
    lines.push_back("(" + std::to_string(count - kMostVersesShown) + " verses more)");
  }
  return lines;
}

}  // namespace vellix::cli
