// SharedModule: one private module of vellix (modules/module_entry.h), loaded from the module
// folder of this vellix and unloaded when the last owner lets it go. ModuleTable loads a module
// and gives its table of functions.
#ifndef VELLIX_CLI_MODULES_SHARED_MODULE_H
#define VELLIX_CLI_MODULES_SHARED_MODULE_H

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vellix::cli {

// The folder of the modules: <the folder of the running vellix>/<the path from the binaries'
// folder to the libraries'>/vellix, through /proc/self/exe. So a vellix loads the modules of its
// own build tree or install prefix, wherever that lies, and never those of another vellix.
// nullopt with *problem when /proc/self/exe cannot be read.
std::optional<std::filesystem::path> ModuleFolder(std::string* problem);

class SharedModule {
 public:
  // Loads file (a name in the module folder), checks that it comes from this build of vellix
  // and finds entry; nullptr with *problem, which names the file and says why (dlerror's text).
  static std::shared_ptr<SharedModule> Load(const char* file, const char* entry,
                                            std::string* problem);
  ~SharedModule();
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;

  // The entry point's address.
  void* Entry() const { return entry_; }

 private:
  SharedModule(void* handle, void* entry) : handle_(handle), entry_(entry) {}

  void* handle_;
  void* entry_;
};

// A loaded module's table of functions; the module stays loaded as long as module is held, and
// no function of table may be called, nor anything the module made be used, after it is released.
template <typename Table>
struct ModuleTable {
  std::shared_ptr<SharedModule> module;
  const Table* table = nullptr;
};

// Loads file and calls its entry point, a function without arguments that returns the table;
// nullopt with *problem as SharedModule::Load gives it.
template <typename Table>
std::optional<ModuleTable<Table>> LoadModuleTable(const char* file, const char* entry,
                                                  std::string* problem) {
  std::shared_ptr<SharedModule> module = SharedModule::Load(file, entry, problem);
  if (!module) return std::nullopt;
  using EntryPoint = const Table* (*)();
  const Table* table = reinterpret_cast<EntryPoint>(module->Entry())();
  return ModuleTable<Table>{std::move(module), table};
}

}  // namespace vellix::cli

#endif  // VELLIX_CLI_MODULES_SHARED_MODULE_H
