// The build text of a module (modules/module_entry.h), compiled into every module.
#include "modules/module_entry.h"

VELLIX_MODULE_EXPORT const char VellixModuleBuild[] = VELLIX_VERSION;
