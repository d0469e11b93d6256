// The verse text beside a note in the terminal (notes --text, show --text, the editor's context
// lines): the verses of a passage from an installed Bible text, which the Bible-text module
// (bibletext/bible_text.h) is loaded for only when a command asks for one.
#ifndef VELLIX_CLI_COMMANDS_VERSE_TEXT_H
#define VELLIX_CLI_COMMANDS_VERSE_TEXT_H

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bibletext/bible_text.h"
#include "config/vellix_configuration.h"
#include "passages/verse_numbering.h"

namespace vellix::cli {

// What a bare --text gives its option: the configured Bible text.
inline constexpr const char* kConfiguredText = "@";

// Adds --text[=MODULE] to command: the verse text beside each note.
void AddTextOption(CLI::App& command, std::optional<std::string>& text);

// The Bible text --text asks for: the module named, or for kConfiguredText the configuration's
// BibleText; nullptr with *problem, which says how to name or install one.
std::unique_ptr<BibleText> OpenAskedText(const std::string& asked,
                                         const NoteSetConfiguration& configuration,
                                         std::string* problem);

// The most verses shown of one passage; a longer one ends with a line of how many more it has.
inline constexpr std::size_t kMostVersesShown = 12;

// The verses first to last (verse indexes) of text, a line each: "8:28 And we know that ...";
// a verse the text lacks is left out.
std::vector<std::string> VerseLines(BibleText& text, VerseIndex first, VerseIndex last,
                                    const VerseNumbering& numbering);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_COMMANDS_VERSE_TEXT_H
