// Module entry of the dialog engine: attach sets up the heap, the locks, the registered
// messages, the classes of the standard control types and the shell flags; detach releases
// what is still recorded, unregisters the classes and releases the heap.
#include "exports.h"
#include "globals.h"

VARKO5C_EXPORT BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return EngineProcessAttach(module);
  if (reason == DLL_PROCESS_DETACH) EngineProcessDetach();
  return TRUE;
}
