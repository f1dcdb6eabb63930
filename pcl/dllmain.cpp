// Module entry of the PCL output module: the module frame's process attach and detach.
#include <windows.h>

#include "module_frame.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) pdlProcessAttach(instance);
  else if (reason == DLL_PROCESS_DETACH) pdlProcessDetach();
  return TRUE;
}
