// The module-information export (ordinal 2000): the module and version lines the About box of
// the dialog engine shows for this DLL.
#include "exports.h"

namespace {

const char *const kModuleInfo[] = {
    "Module: Printer interface DLL static library",
    "Version: Zorva PCL5e driver kit  PCL5 DDK: ER 3.6.2.3  Mini Driver Libraries: ER 3.0.0.8 Time Stamp: "
    "16:26:08 Nov  1 2002",
    nullptr,
};

}  // namespace

VARKO5U_EXPORT const char *const *WINAPI ModuleInfo() { return kModuleInfo; }
