// The module-information export (ordinal 2000): the module and version lines the About box
// shows for the dialog engine.
#include "exports.h"

namespace {

const char *const kModuleInfo[] = {
    "Module: VARKO5C",
    "Version: Zorva dialog engine  ER 1.5.2.0  Time Stamp: " __TIME__ " " __DATE__,
    nullptr,
};

}  // namespace

VARKO5C_EXPORT const char *const *WINAPI ModuleInfo() { return kModuleInfo; }
