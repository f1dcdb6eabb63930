// Module entry of the spooler shim: keeps the module's instance (its folder and string 1000
// name the printer interface DLL) and releases that DLL when the shim is unloaded.
#include <windows.h>

#include "shim.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SplSetInstance(instance);
  else if (reason == DLL_PROCESS_DETACH) SplReleaseInterfaceDll();
  return TRUE;
}
