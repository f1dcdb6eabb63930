// Module entry of the printer interface DLL.
#include <windows.h>

#include "exports.h"
#include "globals.h"

VARKO5U_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) UiProcessAttach(module);
  else if (reason == DLL_PROCESS_DETACH) UiProcessDetach();
  return TRUE;  // thread attach and detach need nothing
}
