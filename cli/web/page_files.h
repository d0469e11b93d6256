// The page's files (cli/web/page/), embedded in vellix at build time so that `vellix serve` needs
// nothing beside the binary. The definitions are generated (embed_page.cmake).
#ifndef VELLIX_CLI_WEB_PAGE_FILES_H
#define VELLIX_CLI_WEB_PAGE_FILES_H

#include <string_view>

namespace vellix::cli {

struct PageFile {
  std::string_view name;  // the file's name in cli/web/page/, such as app.js
  std::string_view content;
};

// Every file of the page; nullptr past the end of the array, whose size is PageFileCount().
const PageFile* PageFiles();
std::size_t PageFileCount();

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_PAGE_FILES_H
