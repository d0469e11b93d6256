/*
 * Gets a verse text from a module loaded on demand, or, when VELLIX_WITH_SWORD is not defined,
 * gives a problem text instead. OpenBibleText loads the module's table, calls its open function
 * and returns the text wrapped in a ModuleText, which forwards each call. The wrapper ties the two
 * lifetimes together: the text's code, its destructor included, lies in the module.
 */
#include "bibletext/bible_text.h"

#include "bibletext/bible_text_module.h"
#include "modules/shared_module.h"

namespace vellix::cli {

#ifdef VELLIX_WITH_SWORD
namespace {

// A text of the module, holding the module loaded until the text is gone.
class ModuleText final : public BibleText {
 public:
  ModuleText(std::shared_ptr<SharedModule> module, std::unique_ptr<BibleText> text)
      : module_(std::move(module)), text_(std::move(text)) {}

  std::optional<std::string> Verse(std::uint16_t book, std::uint16_t chapter,
                                   std::uint16_t verse) override {
    return text_->Verse(book, chapter, verse);
  }
  std::string Name() const override { return text_->Name(); }

 private:
  std::shared_ptr<SharedModule> module_;  // declared first, so released after text_
  std::unique_ptr<BibleText> text_;
};

}  // namespace

bool BibleTextsBuilt() { return true; }

std::unique_ptr<BibleText> OpenBibleText(const std::string& name, std::string* problem) {
  std::optional<ModuleTable<BibleTextModule>> module =
      LoadModuleTable<BibleTextModule>(kBibleTextModuleFile, kBibleTextModuleEntry, problem);
  if (!module) return nullptr;
  std::unique_ptr<BibleText> text = module->table->open(name, problem);
  if (!text) return nullptr;
  // On the failing return above, the module handle is released with the local table; here it moves
  // into the wrapper.
  return std::make_unique<ModuleText>(std::move(module->module), std::move(text));
}

#else

bool BibleTextsBuilt() { return false; }

std::unique_ptr<BibleText> OpenBibleText(const std::string&, std::string* problem) {
  *problem = "this vellix was built without the Bible-text library (libsword)";
  return nullptr;
}

#endif

}  // namespace vellix::cli
