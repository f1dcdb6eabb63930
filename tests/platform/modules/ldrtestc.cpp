// Loader test module C: the partner module B loads and frees from its own entry point.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("C ctor", "C dtor");
}

LDRTEST_EXPORT int Shared() { return 3; }

LDRTEST_EXPORT BOOL WINAPI LdrTestCEntry(HINSTANCE, DWORD reason, LPVOID) {
  test_log(reason == DLL_PROCESS_ATTACH ? "C attach" : reason == DLL_PROCESS_DETACH ? "C detach" : "C other");
  return TRUE;
}
