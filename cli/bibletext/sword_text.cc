// The Bible-text module, libvellix_bibletext.so: BibleText over libsword, which only this module
// links (bibletext/bible_text_module.h).
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include "bibletext/bible_text_module.h"
#include "modules/module_entry.h"

namespace vellix::cli {
namespace {

// The Old Testament's books in the canon that both the library and the module's versifications
// of the Protestant canon count.
constexpr std::uint16_t kOldTestamentBooks = 39;

class SwordText final : public BibleText {
 public:
  SwordText(std::unique_ptr<sword::SWMgr> manager, sword::SWModule* module)
      : manager_(std::move(manager)), module_(module) {}

  std::optional<std::string> Verse(std::uint16_t book, std::uint16_t chapter,
                                   std::uint16_t verse) override {
    // Verses count from 1, and the checks below test upper limits only, so zeros are turned away
    // here.
    if (book == 0 || chapter == 0 || verse == 0) return std::nullopt;
    std::unique_ptr<sword::SWKey> made(module_->createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(made.get());
    if (key == nullptr) return std::nullopt;
    // With normalizing on, the key would turn a chapter or verse past the end into a neighbouring
    // one instead of keeping the numbers given.
    key->setAutoNormalize(false);
    const bool old = book <= kOldTestamentBooks;
    key->setTestament(old ? 1 : 2);
    // Books are numbered afresh in each testament: book 40 becomes testament 2, book 1, and book
    // 39 stays testament 1, book 39.
    const int inTestament = old ? book : book - kOldTestamentBooks;
    // Each maximum depends on what the key already holds, so the order is fixed: testament, book,
    // chapter, verse, each checked before it is set.
    if (inTestament > key->getBookMax()) return std::nullopt;
    key->setBook(static_cast<char>(inTestament));
    if (chapter > key->getChapterMax()) return std::nullopt;
    key->setChapter(chapter);
    if (verse > key->getVerseMax()) return std::nullopt;
    key->setVerse(verse);
    module_->setKey(*key);
    std::string text = module_->stripText();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    // A verse that exists in the versification but has no words in this text counts as missing
    // too.
    if (text.empty()) return std::nullopt;
    return text;
  }

  std::string Name() const override { return module_->getName(); }

 private:
  std::unique_ptr<sword::SWMgr> manager_;
  sword::SWModule* module_;  // the manager's
};

std::unique_ptr<BibleText> OpenSwordText(const std::string& name, std::string* problem) {
  auto manager = std::make_unique<sword::SWMgr>();
  sword::SWModule* found = manager->getModule(name.c_str());
  if (found == nullptr) {
    *problem = "no Bible text module \"" + name +
               "\" is installed (Debian: sword-text-kjv gives engKJV2006eb)";
    return nullptr;
  }
  if (std::string(found->getType()) != "Biblical Texts") {
    *problem = "the module \"" + name + "\" is no Bible text";
    return nullptr;
  }
  // The module belongs to the manager, so the manager moves into the text and lives as long as the
  // pointer to the module is used.
  return std::make_unique<SwordText>(std::move(manager), found);
}

constexpr BibleTextModule kModule{&OpenSwordText};

}  // namespace
}  // namespace vellix::cli

VELLIX_MODULE_EXPORT const vellix::cli::BibleTextModule* VellixBibleTextModule() {
  return &vellix::cli::kModule;
}
