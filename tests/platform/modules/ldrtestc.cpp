// Loader test module C: the partner module B loads and frees from its own entry point. Its
// static critical section is initialised at attach and never deleted, as many modules do.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("C ctor", "C dtor");
CRITICAL_SECTION g_lock;
}

LDRTEST_EXPORT int Shared() { return 3; }
LDRTEST_EXPORT int Locked() {
  EnterCriticalSection(&g_lock);
  LeaveCriticalSection(&g_lock);
  return 3;
}

LDRTEST_EXPORT BOOL WINAPI LdrTestCEntry(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_lock);
  test_log(reason == DLL_PROCESS_ATTACH ? "C attach" : reason == DLL_PROCESS_DETACH ? "C detach" : "C other");
  return TRUE;
}
