// Loader test module whose entry point answers 0 to attach, so its load must fail.
#include <windows.h>

#include "testlog.h"

namespace {
LoggedGlobal g_global("F ctor", "F dtor");
}

LDRTEST_EXPORT int Shared() { return 4; }

LDRTEST_EXPORT BOOL WINAPI LdrFailEntry(HINSTANCE, DWORD reason, LPVOID) {
  test_log(reason == DLL_PROCESS_ATTACH ? "F attach" : "F detach");
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
