// The built-in module "COMCTL32.DLL": initialisation (the control classes are system classes
// registered with the layer, so there is nothing left to do) and the property-sheet functions.
#include <commctrl.h>

#include "kernel32/builtin_modules.h"

WINCOMMCTRLAPI void WINAPI InitCommonControls(void) {}

WINCOMMCTRLAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

namespace {

#define COMCTL32_EXPORT(name) {#name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&name))}

const plat::BuiltinExport kComctl32Exports[] = {
    COMCTL32_EXPORT(CreatePropertySheetPageW), COMCTL32_EXPORT(DestroyPropertySheetPage),
    COMCTL32_EXPORT(InitCommonControls),       COMCTL32_EXPORT(InitCommonControlsEx),
    COMCTL32_EXPORT(PropertySheetW),
};

struct Registration {
  Registration() { plat::register_builtin_module("COMCTL32.DLL", kComctl32Exports); }
} g_registration;

}  // namespace
