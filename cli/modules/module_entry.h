// What a private module of vellix exports, and what vellix and the module agree on to find it.
// A module is a shared object under lib/vellix/ that holds what only some commands need, with
// the libraries only they load (the web server of vellix serve, the Bible texts through libsword);
// vellix loads it with dlopen when such a command runs (modules/shared_module.h), so every other
// command starts with the library alone.
//
// Each module exports two symbols, unmangled, so dlsym finds them by name:
//   VellixModuleBuild, the text kModuleBuild of the vellix it was built with (module_build.cc,
//     compiled into every module), read before anything else of it;
//   its entry point, a function without arguments that returns the module's table of functions
//     (such as web/serve_module.h's ServeModule).
// The tables hold C++ types: a module works only with the vellix of its own build, which is what
// the build text checks.
#ifndef VELLIX_CLI_MODULES_MODULE_ENTRY_H
#define VELLIX_CLI_MODULES_MODULE_ENTRY_H

#define VELLIX_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace vellix::cli {

// The build a module must come from: the version of vellix.
inline constexpr const char* kModuleBuild = VELLIX_VERSION;
inline constexpr const char* kModuleBuildSymbol = "VellixModuleBuild";

}  // namespace vellix::cli

#endif  // VELLIX_CLI_MODULES_MODULE_ENTRY_H
