/*
 * Answers three questions about the books of the Bible: a book's name, its number of chapters and
 * the number of verses in a chapter. The three subcommands are built by one helper and differ in
 * the runner they pass to it. Parsing fills a shared BookOptions, and the chosen subcommand hands
 * over an action that joins the words of the book's name, refuses wrong usage and then calls the
 * runner. The runner turns the name into a book number, where 0 means no such book, before it asks
 * for names or counts.
 */
#include "commands/book_commands.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/book_argument.h"
#include "commands/usage_text.h"
#include "passages/library_text.h"
#include "passages/verse_numbering.h"
#include "text/decimal_number.h"
#include "text/quoted_text.h"
#include "vellixdb/vellixdb.h"

namespace vellix::cli {
namespace {

struct BookOptions {
  std::string book;
  // Kept as text because the parser may put a piece of the book's name here: for "verses 1 Cor 13"
  // it first holds "Cor".
  std::string chapter;  // decimal digits
  std::uint64_t width = kFullWidth;
};

// An unquoted book name of several words ("1 Cor", "Song of Solomon") reaches the command as
// several: the words after BOOK (and, for verses, CHAPTER) join it, and of verses' words the last
// is the chapter.
BookOptions JoinedWords(BookOptions options, const std::vector<std::string>& moreWords,
                        bool hasChapter) {
  // For "verses 1 Cor 13" the words are "1", "Cor" and "13", in the order typed; the chapter
  // becomes "13" and the book "1 Cor".
  std::vector<std::string> words{options.book};
  if (hasChapter) words.push_back(options.chapter);
  words.insert(words.end(), moreWords.begin(), moreWords.end());
  // BOOK and CHAPTER are both in the list by now, so taking the last word leaves at least one for
  // the book.
  if (hasChapter) {
    options.chapter = words.back();
    words.pop_back();
  }
  options.book.clear();
  for (const std::string& word : words) options.book += (options.book.empty() ? "" : " ") + word;
  return options;
}

// "1 chapter", "50 chapters".
std::string Counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Reads the BOOK argument; on failure tells standard error why, under the command's name.
std::uint16_t BookOrComplain(const char* command, const BookOptions& options,
                             const VerseNumbering& numbering, const CommandStreams& streams) {
  // The 0 for no book is passed on after the message, so a caller has only to test for it and
  // return.
  const BookArgument argument = ReadBookArgument(options.book, numbering);
  if (argument.book == 0) streams.err << "vellix " << command << ": " << argument.problem << '\n';
  return argument.book;
}

// Genesis
ExitStatus RunBook(const BookOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const std::uint16_t book = BookOrComplain("book", options, numbering, streams);
  if (book == 0) return ExitStatus::kNothingFound;
  streams.out << BookName(book, static_cast<std::uint16_t>(options.width)) << '\n';
  return ExitStatus::kSuccess;
}

// Genesis: 50 chapters
ExitStatus RunChapters(const BookOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const std::uint16_t book = BookOrComplain("chapters", options, numbering, streams);
  if (book == 0) return ExitStatus::kNothingFound;
  streams.out << BookName(book, kFullWidth) << ": " << Counted(NUMOFCHAPTERS(book), "chapter")
              << '\n';
  return ExitStatus::kSuccess;
}

// Psalms 119: 176 verses
ExitStatus RunVerses(const BookOptions& options, const CommandStreams& streams) {
  const VerseNumbering numbering = VerseNumbering::FromLibrary();
  const std::uint16_t book = BookOrComplain("verses", options, numbering, streams);
  if (book == 0) return ExitStatus::kNothingFound;
  const std::string name = BookName(book, kFullWidth);
  const std::uint16_t chapters = numbering.ChaptersInBook(book);
  // The library reads a chapter number modulo 256; here only 1 to the book's last chapter counts.
  const std::uint64_t number = ParseDecimal(options.chapter).value_or(0);
  // Text that is no number has become 0 and fails here too. The test comes before the narrowing
  // below: cut to 16 bits, 65537 would become 1 and pass as a chapter.
  if (number == 0 || number > chapters) {
    streams.err << "vellix verses: " << name << " has no chapter " << options.chapter << "; it has "
                << Counted(chapters, "chapter") << '\n';
    return ExitStatus::kNothingFound;
  }
  const auto chapter = static_cast<std::uint16_t>(number);
  streams.out << name << ' ' << chapter << ": " << Counted(NUMOFVERSES(book, chapter), "verse")
              << '\n';
  return ExitStatus::kSuccess;
}

constexpr const char* kBookHelp = "A book number 1 to 66, or a name (Gen, 1 John, Song)";

using Runner = ExitStatus (*)(const BookOptions&, const CommandStreams&);

CLI::App* AddBookSubcommand(CLI::App& app, CommandChoice& choice, const GlobalOptions& global,
                            const char* name, const char* description,
                            const std::shared_ptr<BookOptions>& options, Runner run) {
  CLI::App* command = app.add_subcommand(name, description);
  command->add_option("BOOK", options->book, kBookHelp)->type_name("NUMBER|NAME")->required();
  command->allow_extras();  // the rest of a book's name
  // The action shares the options, while choice and global are held by reference and must outlive
  // its run. The extra words are read from global inside the action, not here, so they need to be
  // in place only when it runs.
  command->callback([options, run, &choice, &global, command] {
    // Tied to the name given in AddBookCommands: if verses were renamed there alone, its chapter
    // would be left out of the joining and the check below.
    const bool hasChapter = command->get_name() == "verses";
    choice.Choose([options, run, &global, hasChapter, command](const CommandStreams& streams) {
      const BookOptions joined = JoinedWords(*options, global.moreWords, hasChapter);
      // "chapters Gen Exod": BOOK names a book by itself and the words after it spoil it, so
      // they are more than the command takes; "verses Gen one": no chapter number.
      const VerseNumbering numbering = VerseNumbering::FromLibrary();
      // The words are refused only when BOOK is a book alone but not with them. In "chapters 1
      // Cor" the joined name is a book, so the command runs; when neither form is a book, the
      // runner reports it with status 1 instead of a usage error.
      if (!global.moreWords.empty() && ReadBookArgument(joined.book, numbering).book == 0 &&
          ReadBookArgument(options->book, numbering).book != 0) {
        std::vector<std::string> more = global.moreWords;
        // The second word typed for verses was parsed as CHAPTER, so it goes in front to list the
        // words in their typed order.
        if (hasChapter) more.insert(more.begin(), options->chapter);
        streams.err << UnexpectedWordsText(*command, more);
        return ExitStatus::kUsage;
      }
      // Tests the joined chapter, the last word typed, not the one the parser stored. "verses 1
      // Cor" ends here as a usage error because "Cor" is no number, while a number the book lacks,
      // as in "verses Gen 51", is left to RunVerses and gives status 1.
      if (hasChapter && !ParseDecimal(joined.chapter)) {
        streams.err << "vellix verses: CHAPTER: " << QuotedText(joined.chapter)
                    << " is not a decimal number\n";
        return ExitStatus::kUsage;
      }
      return run(joined, streams);
    });
  });
  return command;
}

}  // namespace

void AddBookCommands(CLI::App& app, CommandChoice& choice, const GlobalOptions& global) {
  // Kept in a variable because the width option below must write into the same object that RunBook
  // reads.
  const auto bookOptions = std::make_shared<BookOptions>();
  CLI::App* book =
      AddBookSubcommand(app, choice, global, "book", "Show the name of a book, fitted to a width",
                        bookOptions, RunBook);
  AddWidthOption(*book, bookOptions->width, "the name");
  book->footer(
      "Examples:\n"
      "  vellix book 1              Genesis\n"
      "  vellix book 1 --width 3    Gen\n"
      "  vellix book 'song'         Song of Solomon\n"
      "Exit status: 0 found, 1 no such book, 2 usage error.");

  CLI::App* chapters =
      AddBookSubcommand(app, choice, global, "chapters", "Show how many chapters a book has",
                        std::make_shared<BookOptions>(), RunChapters);
  chapters->footer(
      "Examples:\n"
      "  vellix chapters Gen        Genesis: 50 chapters\n"
      "  vellix chapters 19         Psalms: 150 chapters\n"
      "  vellix chapters 1 Cor      1 Corinthians: 16 chapters\n"
      "Exit status: 0 found, 1 no such book, 2 usage error.");

  const auto verseOptions = std::make_shared<BookOptions>();
  CLI::App* verses = AddBookSubcommand(
      app, choice, global, "verses", "Show how many verses a chapter has", verseOptions, RunVerses);
  // Added after BOOK because CLI11 fills positional arguments in the order they were added.
  verses->add_option("CHAPTER", verseOptions->chapter, "A chapter number of the book")
      ->type_name("NUMBER")
      ->required();
  verses->footer(
      "Examples:\n"
      "  vellix verses Ps 119       Psalms 119: 176 verses\n"
      "  vellix verses 1 1          Genesis 1: 31 verses\n"
      "  vellix verses 1 Cor 13     1 Corinthians 13: 13 verses\n"
      "Exit status: 0 found, 1 no such book or chapter, 2 usage error.");
}

}  // namespace vellix::cli
