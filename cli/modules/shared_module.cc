#include "modules/shared_module.h"

#include <dlfcn.h>

#include <cstring>
#include <string_view>
#include <system_error>

#include "modules/module_entry.h"

namespace vellix::cli {
namespace {

// dlerror's text, without the file's path in front when it starts with it (the message that
// holds it names the file already).
std::string LoadError(const std::string& path) {
  const char* error = dlerror();
  std::string_view text = error != nullptr ? error : "unknown error";
  const std::string prefix = path + ": ";
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return std::string(text);
}

}  // namespace

std::optional<std::filesystem::path> ModuleFolder(std::string* problem) {
  std::error_code error;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    *problem = "cannot find the folder of vellix's modules: /proc/self/exe: " + error.message();
    return std::nullopt;
  }
  return (binary.parent_path() / VELLIX_MODULES_FROM_BINARY).lexically_normal();
}

std::shared_ptr<SharedModule> SharedModule::Load(const char* file, const char* entry,
                                                 std::string* problem) {
  const std::optional<std::filesystem::path> folder = ModuleFolder(problem);
  if (!folder) return nullptr;
  const std::string path = (*folder / file).string();
  const std::string cannot = "cannot load the module " + path + ": ";
  // RTLD_NOW: a symbol the module lacks is reported here, not when a command reaches it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *problem = cannot + LoadError(path);
    return nullptr;
  }
  // From here the module is owned, and closed on every way out.
  std::shared_ptr<SharedModule> module(new SharedModule(handle, nullptr));
  const auto* build = static_cast<const char*>(dlsym(handle, kModuleBuildSymbol));
  if (build == nullptr) {
    *problem = cannot + LoadError(path);
    return nullptr;
  }
  if (std::strcmp(build, kModuleBuild) != 0) {
    *problem = cannot + "it comes from vellix " + build + ", not from this vellix " + kModuleBuild;
    return nullptr;
  }
  module->entry_ = dlsym(handle, entry);
  if (module->entry_ == nullptr) {
    *problem = cannot + LoadError(path);
    return nullptr;
  }
  return module;
}

SharedModule::~SharedModule() { dlclose(handle_); }

}  // namespace vellix::cli
